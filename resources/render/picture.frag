#version 330 core
// texture.frag after picture.vert: the texture sample times the vertex
// colour, for opaque pictures drawn texel for pixel.
uniform sampler2D picture;
in vec2 v_texcoord;
noperspective in vec4 v_colour;
out vec4 fragment;
void main()
{
    fragment = texture(picture, v_texcoord) * v_colour;
}

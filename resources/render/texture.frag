#version 330 core
// The texture sample times the vertex colour.
uniform sampler2D picture;
noperspective in vec2 v_texcoord;
noperspective in vec4 v_colour;
out vec4 fragment;
void main()
{
    fragment = texture(picture, v_texcoord) * v_colour;
}

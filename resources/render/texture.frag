#version 330 core
// The texture sample times the vertex colour.
uniform sampler2D picture;
in vec2 v_texcoord;
in vec4 v_colour;
out vec4 fragment;
void main()
{
    fragment = texture(picture, v_texcoord) * v_colour;
}

#version 330 core
// The vertex colour.
in vec2 v_texcoord;
in vec4 v_colour;
out vec4 fragment;
void main()
{
    fragment = v_colour;
}

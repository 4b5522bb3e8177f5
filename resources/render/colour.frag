#version 330 core
// The vertex colour.
noperspective in vec2 v_texcoord;
noperspective in vec4 v_colour;
out vec4 fragment;
void main()
{
    fragment = v_colour;
}

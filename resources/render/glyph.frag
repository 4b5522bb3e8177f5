#version 330 core
// The vertex colour with the sample's alpha (glyph coverage, icon shape).
uniform sampler2D picture;
noperspective in vec2 v_texcoord;
noperspective in vec4 v_colour;
out vec4 fragment;
void main()
{
    fragment = vec4(v_colour.rgb, texture(picture, v_texcoord).a * v_colour.a);
}

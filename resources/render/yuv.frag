#version 330 core
// A packed video sample (red Y, green U, blue V) to RGB: BT.601, limited range.
uniform sampler2D picture;
noperspective in vec2 v_texcoord;
noperspective in vec4 v_colour;
out vec4 fragment;
void main()
{
    vec4 s = texture(picture, v_texcoord);
    float y = s.r - 0.0625;
    float u = s.g - 0.5;
    float v = s.b - 0.5;
    vec3 rgb = clamp(vec3(1.164 * y + 1.596 * v,
                          1.164 * y - 0.392 * u - 0.813 * v,
                          1.164 * y + 2.017 * u), 0.0, 1.0);
    fragment = vec4(rgb, 1.0) * v_colour;
}

#version 330 core
// Canvas positions are fractions of the canvas, y down: clip = (2x - 1, 1 - 2y).
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec4 colour;
// The canvas is flat (w is always 1): outputs are interpolated straight
// across the screen, which spares a software rasteriser a division and two
// multiplications per pixel and value.
noperspective out vec2 v_texcoord;
noperspective out vec4 v_colour;
void main()
{
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, position.z, 1.0);
    v_texcoord = texcoord;
    v_colour = colour;
}

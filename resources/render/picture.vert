#version 330 core
// canvas.vert for opaque pictures drawn texel for pixel (with picture.frag):
// the texture coordinates interpolated with perspective. The canvas is flat
// (w is always 1), so the values are the same. llvmpipe draws a textured
// rectangle on its 8-bit linear path, where such a picture becomes a copy of
// its rows, only when the texture coordinates are interpolated so (and it
// draws right there only with the colour interpolated straight across). The
// other draws keep canvas.vert: on that path a blended or filtered picture
// differs from the float shaders by a level or two of a channel, and which
// path draws a part depends on what else falls into its 64-pixel tile.
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 texcoord;
layout(location = 2) in vec4 colour;
out vec2 v_texcoord;
noperspective out vec4 v_colour;
void main()
{
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, position.z, 1.0);
    v_texcoord = texcoord;
    v_colour = colour;
}

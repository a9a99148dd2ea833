// profile: ps_2_0
// error: (6,19): error: index 2 is out of range for 'colors' of 2 elements
sampler samp[8] : register(s0);
float4 main(in float4 colors[2] : COLOR0, float4 uv[1] : TEXCOORD0) : COLOR
{
    return colors[2] + tex2D(samp[0], uv[0]);
}

// profile: vs_1_1
// error: (6,15): error: texture sampling is not available in vs_1_1
sampler s : register(s0);
void main(float4 p : POSITION, out float4 pos : POSITION)
{
    pos = p + tex2D(s, p.xy);
}

// profile: vs_1_1
// error: (5,11): error: frac is not supported on vs_1_1
void main(float4 p : POSITION, out float4 pos : POSITION)
{
    pos = frac(p);
}

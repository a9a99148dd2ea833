// profile: vs_1_1
// error: (3,32): error: missing semantic
void main(float4 p : POSITION, float4 q, out float4 pos : POSITION)
{
    pos = p + q;
}

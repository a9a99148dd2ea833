// profile: ps_2_0
// error: (3,1): error: preprocessor directives are not supported
#define X 1
float4 main() : COLOR { return X; }

// Values of the Direct3D 9 API that the plugin passes to the device. They are
// Direct3D 9's own numbers, so they reach the real device unchanged.
#pragma once

#include <cstdint>

namespace gfx {

enum RenderState : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_FOGCOLOR = 34,
    RS_LIGHTING = 137,
    RS_COLORWRITEENABLE = 168,
    RS_BLENDOP = 171,
    RS_SCISSORTESTENABLE = 174,
};
constexpr uint32_t kRenderStateCount = 256;

enum SamplerState : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MAXANISOTROPY = 10,
};
constexpr uint32_t kSamplerStateCount = 14;
constexpr uint32_t kSamplerCount = 16;

enum Cull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };

enum Compare : uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

enum Blend : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
};

enum BlendOp : uint32_t { BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2 };

enum TextureFilter : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2 };

enum TextureAddress : uint32_t { TADDRESS_WRAP = 1, TADDRESS_MIRROR = 2, TADDRESS_CLAMP = 3 };

enum ShadeMode : uint32_t { SHADE_GOURAUD = 2 };

enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

enum ColorWrite : uint32_t { COLORWRITE_RGB = 7, COLORWRITE_ALPHA = 8, COLORWRITE_ALL = 15 };

constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;

struct Rect {
    int32_t left, top, right, bottom;
};

struct Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

enum FillMode : uint32_t { FILL_WIREFRAME = 2, FILL_SOLID = 3 };

enum PrimitiveType : uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

enum Usage : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
    USAGE_AUTOGENMIPMAP = 0x400,
};

enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1 };

enum Format : uint32_t {
    FMT_UNKNOWN = 0,
    FMT_A8R8G8B8 = 21,
    FMT_A4R4G4B4 = 26,
    FMT_D24S8 = 75,
    FMT_INDEX16 = 101,
};

enum LockFlags : uint32_t { LOCK_NOOVERWRITE = 0x1000, LOCK_DISCARD = 0x2000 };

enum TransformState : uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_WORLD = 256 };

enum TextureStageState : uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
};

enum TextureOp : uint32_t { TOP_SELECTARG2 = 3, TOP_MODULATE = 4, TOP_SUBTRACT = 10 };

enum TextureArgument : uint32_t { TA_DIFFUSE = 0, TA_TEXTURE = 2 };

// Flexible vertex format bits, for vertices drawn without a declaration.
enum Fvf : uint32_t { FVF_XYZRHW = 0x004, FVF_DIFFUSE = 0x040, FVF_TEX1 = 0x100 };

enum MultisampleType : uint32_t { MULTISAMPLE_NONE = 0 };

enum CreateFlags : uint32_t { CREATE_MULTITHREADED = 0x4, CREATE_SOFTWARE_VERTEXPROCESSING = 0x20 };

enum SwapEffect : uint32_t { SWAPEFFECT_DISCARD = 1 };

enum PresentInterval : uint32_t { PRESENT_INTERVAL_DEFAULT = 0, PRESENT_INTERVAL_IMMEDIATE = 0x80000000u };

// Results of the operations that report one (HRESULT values).
enum Result : int32_t {
    RESULT_OK = 0,
    RESULT_FAIL = int32_t(0x80004005u),
    RESULT_OUTOFVIDEOMEMORY = int32_t(0x8876017Cu),
    RESULT_DRIVERINTERNALERROR = int32_t(0x88760827u),
    RESULT_DEVICELOST = int32_t(0x88760868u),
    RESULT_INVALIDCALL = int32_t(0x8876086Cu),
};

struct Matrix {
    float m[4][4];
};

constexpr Matrix kIdentityMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// How the back buffer is presented; the members of D3DPRESENT_PARAMETERS.
struct PresentParameters {
    uint32_t backBufferWidth;
    uint32_t backBufferHeight;
    uint32_t backBufferFormat;
    uint32_t backBufferCount;
    uint32_t multiSampleType;
    uint32_t multiSampleQuality;
    uint32_t swapEffect;
    void* deviceWindow;
    uint32_t windowed;
    uint32_t enableAutoDepthStencil;
    uint32_t autoDepthStencilFormat;
    uint32_t flags;
    uint32_t fullScreenRefreshRateInHz;
    uint32_t presentationInterval;
};

// What the device reports of itself; the members of D3DCAPS9 that the plugin
// reads. Shader versions are 0xFFFEmmnn (vertex) and 0xFFFFmmnn (pixel).
struct DeviceCaps {
    uint32_t vertexShaderVersion;
    uint32_t pixelShaderVersion;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
};

constexpr int kAdapterTextSize = 512;

// An adapter as D3DADAPTER_IDENTIFIER9 describes it.
struct AdapterIdentifier {
    char driver[kAdapterTextSize];
    char description[kAdapterTextSize];
    char deviceName[32];
};

struct SurfaceDesc {
    uint32_t format;
    uint32_t usage;
    uint32_t pool;
    uint32_t multiSampleType;
    uint32_t width;
    uint32_t height;
};

struct LockedRect {
    int32_t pitch;
    void* bits;
};

enum DeclType : uint8_t { DECLTYPE_FLOAT3 = 2, DECLTYPE_D3DCOLOR = 4, DECLTYPE_UNUSED = 17 };

enum DeclUsage : uint8_t { DECLUSAGE_POSITION = 0, DECLUSAGE_NORMAL = 3, DECLUSAGE_TEXCOORD = 5, DECLUSAGE_COLOR = 10 };

// One element of a vertex declaration, laid out as Direct3D 9 expects it.
struct VertexElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
static_assert(sizeof(VertexElement) == 8, "vertex elements are 8 bytes");

// Ends a vertex declaration.
constexpr VertexElement kDeclarationEnd = {0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};

// Objects created on a device. The backends define them; the core only holds
// and passes the pointers and releases what it created.
struct Surface;
struct Texture;
struct VertexBuffer;
struct IndexBuffer;
struct VertexDeclaration;
struct VertexShader;
struct PixelShader;

}  // namespace gfx

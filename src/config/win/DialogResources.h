// Numbers of the dialog resources and of their controls, shared by the
// resource script and the dialog code. Plain macros: the resource compiler
// reads this file too.
#pragma once

// Labels and group boxes: no number of their own.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_ABOUT_BOX 101
#define IDD_DIRECT3D_PAGE 102
#define IDD_ADVANCED_PAGE 104
#define IDD_ENHANCEMENTS_PAGE 105

// Direct3D page
#define IDC_GRAPHICS_CARD 1008
#define IDC_DEVICE_TYPE 1009
#define IDC_FULLSCREEN_MODE 1010
#define IDC_WINDOWED_MODE 1011
#define IDC_ANTIALIAS_MODE 1012
#define IDC_SHADER_VERSION 1013
#define IDC_ROTATE_WINDOWED 1015
#define IDC_ANTIALIAS_QUALITY 1019

// Enhancements page
#define IDC_FORCE_ANISOTROPY 1002
#define IDC_POSTPROCESS 1017
#define IDC_PRE_UPSCALE_MODE 1024
#define IDC_PRE_UPSCALE 1026
#define IDC_ANISOTROPY_LEVEL 1027
#define IDC_FORCE_FILTERING 1030
#define IDC_USE_MMX 1034
#define IDC_ENABLE_FOG 1035

// Advanced page
#define IDC_WIREFRAME 1002
#define IDC_OVERLAY_STATISTICS 1022
#define IDC_DISPLAY_LIST_LEVEL 1023
#define IDC_TEXTURE_DUMP_PATH 1028
#define IDC_DUMP_TEXTURES 1029
#define IDC_CHOOSE_DUMP_PATH 1031
#define IDC_SHOW_SHADER_ERRORS 1033

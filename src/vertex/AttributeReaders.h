// One reader for every attribute, index mode and component format: each
// decodes one attribute of every vertex of a draw from the draw's vertex
// bytes (and, for indexed data, from an array in emulated memory) into the
// decoded vertex list.
#pragma once

#include "vertex/VertexDecoder.h"  // AttributeReader


// Index modes as the readers are tabled: direct, 8-bit index, 16-bit index.
constexpr int kReaderModes = 3;
constexpr int kComponentFormats = 5;  // u8, s8, u16, s16, float
constexpr int kColorFormats = 6;      // RGB565, RGB8, RGBX8, RGBA4, RGBA6, RGBA8

extern const AttributeReader kPosMatrixIndexReader;
extern const AttributeReader kTexMatrixIndexReaders[8];
extern const AttributeReader kPositionReaders[kReaderModes][kComponentFormats];
// Normals are always signed: formats u8 and u16 read like s8 and s16.
extern const AttributeReader kNormalReaders[kReaderModes][kComponentFormats];
extern const AttributeReader kColorReaders[2][kReaderModes][kColorFormats];
extern const AttributeReader kTexCoordReaders[8][kReaderModes][kComponentFormats];

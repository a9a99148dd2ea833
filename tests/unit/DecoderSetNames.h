// Test names for the decoder sets that parameterised decoder tests run in.
#pragma once

#include "textures/TextureDecoder.h"

#include <gtest/gtest.h>

#include <string>

inline std::string DecoderSetName(const ::testing::TestParamInfo<DecoderSet>& info)
{
    switch (info.param) {
    case DecoderSet::Plain:
        return "Plain";
    case DecoderSet::PlainAvx2:
        return "PlainAvx2";
    case DecoderSet::Sse2:
        return "Sse2";
    case DecoderSet::Avx2:
        break;
    }
    return "Avx2";
}

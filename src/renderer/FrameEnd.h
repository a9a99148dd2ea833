// The end of an emulated frame: presents the picture and begins the next one.
#pragma once

void EndOfFrame();

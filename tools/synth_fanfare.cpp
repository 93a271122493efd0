// synth_fanfare: writes the program's own TADA.WAV, a short rising fanfare synthesised at build
// time (tools/fanfare.h says what it is made of), so that the about window of /c has a sound to
// play wherever the program is installed.
//
// usage: synth_fanfare OUT.wav
#include <exception>
#include <iostream>

#include "tools/fanfare.h"
#include "tools/write_whole.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: synth_fanfare OUT.wav\n";
    return 2;
  }
  try {
    tools::WriteWhole(argv[1], fanfare::EncodeWav(fanfare::Samples(), fanfare::kSampleRateHz));
  } catch (const std::exception& e) {
    std::cerr << "synth_fanfare: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

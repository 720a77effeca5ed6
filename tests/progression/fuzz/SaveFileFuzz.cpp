// libFuzzer target for the save-file reader. Any input must be rejected cleanly or read; what is
// read must write back to a stream that reads again to the same bytes, and a decoded record must
// survive an encode/decode round trip unchanged. A violation traps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "progression/NrbfReader.h"
#include "progression/NrbfWriter.h"
#include "progression/SaveRecord.h"

using namespace gf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> in(data, size);

    NrbfGraph g;
    if (NrbfReader::Read(in, g)) {
        std::vector<uint8_t> once;
        if (!NrbfWriter::Write(g, once)) __builtin_trap();
        NrbfGraph again;
        if (!NrbfReader::Read(once, again)) __builtin_trap();
        std::vector<uint8_t> twice;
        if (!NrbfWriter::Write(again, twice) || twice != once) __builtin_trap();
    }

    SaveRecord save;
    if (DecodeSaveRecord(in, save)) {
        SaveRecord back;
        if (!DecodeSaveRecord(EncodeSaveRecord(save), back) || !(back == save)) __builtin_trap();
    }
    GameCenterRecord gc;
    if (DecodeGameCenterRecord(in, gc)) {
        GameCenterRecord back;
        if (!DecodeGameCenterRecord(EncodeGameCenterRecord(gc), back) || !(back == gc)) __builtin_trap();
    }
    return 0;
}

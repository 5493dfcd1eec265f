// Picture files that the program reads through Qt's image plugins (TIFF, TARGA, icons),
// from users' files, through every reader; any outcome but a crash or an unbounded
// allocation is fine.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzPictureBytes(data, size);
    return 0;
}

#include "ArtContent.h"

// The art of the galleries is made here; until it is, the galleries ship without items.
void GenerateArt(const QDir&) {}

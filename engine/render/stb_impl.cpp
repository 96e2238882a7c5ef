// The one translation unit of the engine that holds the image decoder and encoder. Nothing
// else may define these implementation macros (the glTF reader is told not to).
// Images of the data are PNG only: the decoder holds no reader for any other format.
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

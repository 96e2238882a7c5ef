// The one translation unit of the engine that holds the image decoder and encoder. Nothing
// else may define these implementation macros (the glTF reader is told not to).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

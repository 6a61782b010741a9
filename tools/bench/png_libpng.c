/* The PNG benchmark's peer: libpng decoding files held in memory into 32-bit
 * blue-green-red-filler rows, as Parlox's decoder does (16 bits by the high byte, palette
 * and grey expanded, alpha dropped), best time of REPEAT decodes.
 *   png_libpng REPEAT FILE...   prints "<file> <seconds>" per file, then "peak_rss_kb <n>". */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

/* Decodes PNG files already loaded into memory through libpng and reports the fastest pass for
   each. main loads a file and hands the same bytes to decode on every pass, so disk time stays
   outside the measurement. Each decode starts a new reader at position 0, and libpng pulls the
   bytes through read_data. */
struct reader { const unsigned char* data; size_t size, pos; };

static void read_data(png_structp png, png_bytep out, png_size_t n) {
  struct reader* r = png_get_io_ptr(png);
  /* pos never passes size, so the subtraction cannot wrap. With size 100 and pos 90, a request for
     20 finds 10 left and png_error leaves without returning. */
  if (r->size - r->pos < n) png_error(png, "read past end");
  memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static int decode(const unsigned char* data, size_t size) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  unsigned char* pixels = NULL;
  png_bytep* rows = NULL;
  struct reader r = {data, size, 0};
  /* libpng reports errors by jumping back here, including the one raised in read_data, and the
     decode then returns 1. */
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, NULL);
    free(pixels);
    free(rows);
    return 1;
  }
  png_set_read_fn(png, &r, read_data);
  png_read_info(png, info);
  int type = png_get_color_type(png, info);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  /* Applies the transformations requested above, so the row size read next describes the output: a
     100 pixel wide image gives 400 bytes. */
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  size_t stride = png_get_rowbytes(png, info);
  pixels = malloc(stride * h);
  rows = malloc(sizeof(png_bytep) * h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + y * stride;
  png_read_image(png, rows);
  /* Reads the chunks after the image data too, so their cost is part of the timing. */
  png_read_end(png, NULL);
  png_destroy_read_struct(&png, &info, NULL);
  (void)w;
  free(pixels);
  free(rows);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: png_libpng REPEAT FILE...\n");
    return 2;
  }
  int repeat = atoi(argv[1]);
  for (int i = 2; i < argc; ++i) {
    FILE* f = fopen(argv[i], "rb");
    if (!f) return 1;
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* data = malloc(size);
    if (fread(data, 1, size, f) != (size_t)size) return 1;
    fclose(f);
    double best = 1e9;
    for (int k = 0; k < repeat; ++k) {
      double t0 = now();
      if (decode(data, size)) fprintf(stderr, "%s: libpng error\n", argv[i]);
      double t = now() - t0;
      if (t < best) best = t;
    }
    printf("%s %.6f\n", argv[i], best);
    free(data);
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  /* The peak covers the whole process, including the loaded file data, not one decode. */
  printf("peak_rss_kb %ld\n", usage.ru_maxrss);
  return 0;
}

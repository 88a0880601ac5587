/* The de-shake filter: estimates how far each planar 4:2:0 picture moved
 * against a reference by comparing row and column brightness profiles, and
 * writes a cropped copy whose window follows the movement. One picture
 * stream per process at a time; the calls are not thread-safe.
 *
 * Pictures must be wider than 320 and higher than 240 pixels (at most
 * 1920 x 1080), and the shifts at most 160 (x) and 120 (y): the profiles
 * leave out margins of that size. Other parameters give -1. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The plane slots are pointers (8 bytes on x86-64, so the later fields sit
 * 16 bytes further than in the 32-bit record); the order is kept. */
typedef struct DESHAKE_FRAME {
  uint8_t* pY;
  uint8_t* pU;
  uint8_t* pV;
  void* reserved0;
  int32_t strideY;
  int32_t reserved1[3];
  int32_t width;
  int32_t height;
} DESHAKE_FRAME;

typedef struct DESHAKE_PARAM {
  int32_t maxShiftX;     /* 1 to 160: crop margin and largest horizontal correction */
  int32_t maxShiftY;     /* 1 to 120: crop margin and largest vertical correction */
  int32_t refreshPeriod; /* above 0: every this many frames the reference may be renewed */
} DESHAKE_PARAM;

/* A new stream: the next picture becomes the reference. 0. */
int32_t QUELLUM_INIT(void);
/* Writes the corrected (width - 2 maxShiftX) x (height - 2 maxShiftY)
 * picture into out's planes (luma stride = that width). 0, or -1 for bad
 * arguments (nothing changes then). */
int32_t QUELLUM_WORK(const DESHAKE_FRAME* in, DESHAKE_FRAME* out, const DESHAKE_PARAM* param);
/* 0. */
int32_t QUELLUM_DESTROY(void);

#ifdef __cplusplus
}
#endif

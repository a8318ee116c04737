/* Preloaded into the program (LD_PRELOAD), times every frame it presents
 * and every opening and closing of its audio device, from outside its code:
 *
 *   FRAME_TIMES=FILE LD_PRELOAD=frame_times.so PROGRAM
 *
 * Wraps SDL_UpdateWindowSurface, SDL_UpdateWindowSurfaceRects,
 * SDL_OpenAudioDevice, SDL_OpenAudio, SDL_CloseAudioDevice and SDL_CloseAudio
 * and appends one fixed-size record per call to FILE (struct record below,
 * native byte order): CLOCK_MONOTONIC nanoseconds before and after the real
 * call, what was called, the number of rectangles, and a hash of each of
 * ROWS rows of the window's pixels evenly spread over its height, for telling
 * from outside which part of the screen moved. A record is one write(2) to a
 * file: no memory of the program's grows with the records, and nothing is
 * lost when it is killed. The program itself logs nothing.
 */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#define ROWS 12

enum kind {
    FRAME = 1,
    FRAME_RECTS = 2,
    AUDIO_OPEN = 3,
    AUDIO_CLOSE = 4
};

struct record {
    int64_t before_ns;
    int64_t after_ns;
    uint32_t kind;
    uint32_t rects; /* FRAME_RECTS: how many; AUDIO_OPEN: the device id, 0 when it failed */
    uint32_t rows[ROWS];
};

static int out = -2;

static int64_t now_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void emit(struct record* r)
{
    if (out == -2) {
        const char* path = getenv("FRAME_TIMES");
        out = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (out >= 0 && write(out, r, sizeof *r) != (ssize_t)sizeof *r) {
        close(out);
        out = -1;
    }
}

static void* real(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f)
        abort();
    return f;
}

static void hash_rows(SDL_Window* window, uint32_t* rows)
{
    static SDL_Surface* (*get_surface)(SDL_Window*);
    if (!get_surface)
        get_surface = (SDL_Surface * (*)(SDL_Window*)) real("SDL_GetWindowSurface");
    SDL_Surface* surface = get_surface(window);
    if (!surface || !surface->pixels || surface->format->BytesPerPixel != 4)
        return;
    for (int i = 0; i < ROWS; ++i) {
        const uint32_t* p = (const uint32_t*)((const char*)surface->pixels
            + (size_t)surface->pitch * (size_t)(surface->h * (2 * i + 1) / (2 * ROWS)));
        uint32_t h = 2166136261u;
        for (int x = 0; x < surface->w; ++x)
            h = (h ^ (p[x] & 0xffffff)) * 16777619u;
        rows[i] = h;
    }
}

int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static int (*next)(SDL_Window*);
    if (!next)
        next = (int (*)(SDL_Window*))real("SDL_UpdateWindowSurface");
    struct record r = { .kind = FRAME };
    hash_rows(window, r.rows);
    r.before_ns = now_ns();
    int result = next(window);
    r.after_ns = now_ns();
    emit(&r);
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects)
{
    static int (*next)(SDL_Window*, const SDL_Rect*, int);
    if (!next)
        next = (int (*)(SDL_Window*, const SDL_Rect*, int))real("SDL_UpdateWindowSurfaceRects");
    struct record r = { .kind = FRAME_RECTS, .rects = numrects > 0 ? (uint32_t)numrects : 0 };
    hash_rows(window, r.rows);
    r.before_ns = now_ns();
    int result = next(window, rects, numrects);
    r.after_ns = now_ns();
    emit(&r);
    return result;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(
    const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed_changes)
{
    static SDL_AudioDeviceID (*next)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    if (!next)
        next = (SDL_AudioDeviceID(*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int))real(
            "SDL_OpenAudioDevice");
    struct record r = { .kind = AUDIO_OPEN };
    r.before_ns = now_ns();
    SDL_AudioDeviceID id = next(device, iscapture, desired, obtained, allowed_changes);
    r.after_ns = now_ns();
    r.rects = id;
    emit(&r);
    return id;
}

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    static int (*next)(SDL_AudioSpec*, SDL_AudioSpec*);
    if (!next)
        next = (int (*)(SDL_AudioSpec*, SDL_AudioSpec*))real("SDL_OpenAudio");
    struct record r = { .kind = AUDIO_OPEN };
    r.before_ns = now_ns();
    int result = next(desired, obtained);
    r.after_ns = now_ns();
    r.rects = result == 0 ? 1 : 0;
    emit(&r);
    return result;
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID id)
{
    static void (*next)(SDL_AudioDeviceID);
    if (!next)
        next = (void (*)(SDL_AudioDeviceID))real("SDL_CloseAudioDevice");
    struct record r = { .kind = AUDIO_CLOSE, .rects = id };
    r.before_ns = now_ns();
    next(id);
    r.after_ns = now_ns();
    emit(&r);
}

void SDL_CloseAudio(void)
{
    static void (*next)(void);
    if (!next)
        next = (void (*)(void))real("SDL_CloseAudio");
    struct record r = { .kind = AUDIO_CLOSE, .rects = 1 };
    r.before_ns = now_ns();
    next();
    r.after_ns = now_ns();
    emit(&r);
}

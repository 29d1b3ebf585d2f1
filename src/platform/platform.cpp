// Platform start-up and shutdown, the choice of backend, the host, screenshots.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/record_file.h"
#include "platform/internal.h"

namespace platform {

namespace {

// The backend that runs and the program's host.
struct StartState {
    bool started = false;
    // Points at the headless table from the beginning, so ActiveBackend() has something to return
    // before StartPlatform succeeds.
    const BackendTable* backend = &kHeadlessBackend;
    Host host;
};

StartState start;

// The one place where the backend is chosen.
const BackendTable* ChooseBackend(Backend backend, std::string& error) {
    if (backend == Backend::Headless) return &kHeadlessBackend;
    return LoadSdlBackend(error);
}

}  // namespace

const BackendTable& ActiveBackend() { return *start.backend; }

bool StartPlatform(const Options& options, std::string& error) {
    if (start.started) return true;  // the window is created once
    // The script is queued before a backend starts, so a bad token ends start-up before the
    // backend's start runs.
    if (options.hasKeyScript && !QueueKeyScript(options.keyScript, error)) return false;
    const BackendTable* backend = ChooseBackend(options.backend, error);
    if (!backend || !backend->start(options, error)) return false;
    // Recorded only after start succeeded: a failed attempt leaves the headless table active and a
    // later call may try again.
    start.backend = backend;
    start.started = true;
    InstallScreenDrawing();
    InstallScreenInput();
    InstallScreenFileList();
    return true;
}

void InstallHost(const Host& host) { start.host = host; }
const Host& InstalledHost() { return start.host; }
void PaintClientArea() { start.host.paint(); }

bool AskExitOnOwnScreen() {
    static bool asking = false;
    // A close request arriving while the question is open counts as no. It must not reach
    // SaveScreenState, whose single saved copy would be overwritten with the question's own
    // picture.
    if (asking) return false;
    asking = true;
    SaveScreenState();
    bool yes = start.host.exitQuestion();
    if (!yes) RestoreScreenState();
    asking = false;
    return yes;
}

bool AskExitQuestion() {
    int answer = ActiveBackend().askExitQuestion();
    // A negative answer hands the question to the program's own screen; otherwise 1 is yes and
    // anything else no.
    return answer < 0 ? AskExitOnOwnScreen() : answer == 1;
}

void ExitProgram(int status) {
    // A normal end leaves the user's folder with the user's files only.
    if (status == 0) base::DeleteCreatedRecordFiles();
    ActiveBackend().shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

bool SavePng(const std::string& path, std::string& error) {
    int width = FramebufferWidth(), height = FramebufferHeight();
    // The framebuffer is 0 by 0 until its first resize, which makes each side at least 1.
    if (width <= 0 || height <= 0) {
        error = "no picture to save";
        return false;
    }
    const uint32_t* pixels = FramebufferPixels();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; i++) {
        // Splits 0xRRGGBB into the byte order PNG_FORMAT_RGB expects: 0x804020 becomes 0x80, 0x40,
        // 0x20.
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Row stride 0 tells libpng the rows are tightly packed, as rgb is.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace platform

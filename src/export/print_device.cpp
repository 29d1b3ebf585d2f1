// CUPS and cairo behind the printer dialog. The default destination comes
// from CUPS (lpoptions, the environment and the scheduler, as every CUPS
// program finds it). Its paper is its own default, never the library's
// guess: the destination's "media" option, else its media-default, else its
// media-col-default attribute, each looked up in the destination's media
// database for the printable margins; its default resolution gives the
// printer pixels. A sheet is a one-page PDF of that paper whose user space
// is scaled to printer pixels from the printable area's top-left corner, so
// the plot's pixel coordinates are drawn as they come, in black lines one
// printer pixel wide. Every job names that paper and turns scaling off, so
// that no filter refits a drawing made to scale.
#include <cups/cups.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "export/print_device.h"

namespace exporter {

// What the module's table holds (the table is at the end).
bool DeviceReadDefaultPrinter(PrinterSetup& setup, PrintError& error);
bool DeviceBeginSheet(const PrinterSetup& setup, PrintError& error);
void DeviceSheetMoveTo(long px, long py);
void DeviceSheetLineTo(long px, long py);
bool DeviceFinishSheet(std::string& pdf, PrintError& error);
void DeviceAbandonSheet();
bool DeviceSubmitSheet(const PrinterSetup& setup, const std::string& title, const std::string& pdf,
                       PrintError& error);

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// A path is stroked in parts so that a huge picture does not build one
// enormous path in memory.
constexpr long kSegmentsPerStroke = 4096;
// How long the question "does the scheduler answer at all?" may take.
constexpr int kConnectMilliseconds = 3000;

struct SheetState {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::string pdf;
    long segments = 0;
    bool havePoint = false;
};

SheetState sheet;

cairo_status_t AppendPdf(void*, const unsigned char* data, unsigned int length) {
    sheet.pdf.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool Succeeded(ipp_status_t status) { return status < IPP_STATUS_REDIRECTION_OTHER_SITE; }

// ---- The scheduler

// Where CUPS looks for its scheduler: a socket path, or host:port.
std::string SchedulerAddress() {
    std::string server = cupsServer();
    if (!server.empty() && server[0] == '/') return server;
    return server + ":" + std::to_string(ippPort());
}

bool SchedulerAnswers() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kConnectMilliseconds, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
}

// The scheduler's own words for a queue told to refuse jobs without a reason.
constexpr const char* kNoReasonGiven = "Rejecting Jobs";

// The printer-state-message of a destination: the reason given when it was
// told to refuse jobs. Empty when none was given or it cannot be asked.
std::string StateMessage(cups_dest_t* dest) {
    const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    if (!uri) return "";
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string message;
    ipp_attribute_t* attr =
        response ? ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT) : nullptr;
    if (attr && ippGetString(attr, 0, nullptr)) message = ippGetString(attr, 0, nullptr);
    ippDelete(response);
    return message == kNoReasonGiven ? "" : message;
}

// The last request's failure, sorted into what the dialog can say.
PrintError RequestFailure(cups_dest_t* dest, const std::string& name) {
    ipp_status_t status = cupsLastError();
    std::string words = cupsLastErrorString() ? cupsLastErrorString() : "";
    switch (status) {
        case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
            return {PrintTrouble::kNotAccepting, dest ? StateMessage(dest) : ""};
        case IPP_STATUS_ERROR_NOT_FOUND:
        case IPP_STATUS_ERROR_GONE:
            return {PrintTrouble::kNotFound, name};
        case IPP_STATUS_ERROR_FORBIDDEN:
        case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
            return {PrintTrouble::kForbidden, words};
        default:
            if (!SchedulerAnswers()) return {PrintTrouble::kNoScheduler, SchedulerAddress()};
            return {PrintTrouble::kOther, words};
    }
}

// ---- The paper

// The paper of a size found in the destination's media database.
void UsePaper(PrinterSetup& setup, const cups_size_t& size) {
    // cups_size_t is in hundredths of a millimetre.
    setup.media = size.media;
    setup.mediaWidthMm = size.width / 100.0;
    setup.mediaLengthMm = size.length / 100.0;
    setup.leftMm = size.left / 100.0;
    setup.rightMm = size.right / 100.0;
    setup.topMm = size.top / 100.0;
    setup.bottomMm = size.bottom / 100.0;
    pwg_media_t* known = pwgMediaForSize(size.width, size.length);
    if (known && known->ppd)
        setup.paperName = known->ppd;
    else
        setup.paperName = std::to_string(std::lround(size.width / 100.0)) + "x" +
                          std::to_string(std::lround(size.length / 100.0));
    double width = (size.width - size.left - size.right) / 100.0;
    double length = (size.length - size.top - size.bottom) / 100.0;
    setup.pageWidthPx = static_cast<float>(std::max(width, 1.0) / 25.4 * setup.dpiX);
    setup.pageLengthPx = static_cast<float>(std::max(length, 1.0) / 25.4 * setup.dpiY);
}

// A media value may name several things ("iso_a4_210x297mm,tray-1", as old
// lpoptions files do): the first that is a size of the destination counts.
bool PaperByName(cups_dest_t* dest, cups_dinfo_t* info, const std::string& names,
                 cups_size_t& size) {
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        if (!name.empty() && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, name.c_str(),
                                                    CUPS_MEDIA_FLAGS_DEFAULT, &size))
            return true;
        start = end + 1;
    }
    return false;
}

int CollectionInteger(ipp_t* collection, const char* name) {
    ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
    return attr ? ippGetInteger(attr, 0) : 0;
}

// media-col-default: its size looked up in the media database, else taken
// with the margins it gives itself.
bool PaperFromCollection(cups_dest_t* dest, cups_dinfo_t* info, ipp_t* collection,
                         cups_size_t& size) {
    ipp_attribute_t* sizeAttr =
        ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* mediaSize = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
    if (!mediaSize) return false;
    int width = CollectionInteger(mediaSize, "x-dimension");
    int length = CollectionInteger(mediaSize, "y-dimension");
    if (width <= 0 || length <= 0) return false;
    if (cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest, info, width, length,
                               CUPS_MEDIA_FLAGS_DEFAULT, &size))
        return true;
    std::memset(&size, 0, sizeof size);
    pwg_media_t* known = pwgMediaForSize(width, length);
    if (known && known->pwg) std::snprintf(size.media, sizeof size.media, "%s", known->pwg);
    size.width = width;
    size.length = length;
    size.left = CollectionInteger(collection, "media-left-margin");
    size.right = CollectionInteger(collection, "media-right-margin");
    size.top = CollectionInteger(collection, "media-top-margin");
    size.bottom = CollectionInteger(collection, "media-bottom-margin");
    return true;
}

bool DefaultPaper(cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& size) {
    const char* option = cupsGetOption("media", dest->num_options, dest->options);
    if (option && PaperByName(dest, info, option, size)) return true;
    ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media");
    for (int i = 0; attr && i < ippGetCount(attr); i++) {
        const char* name = ippGetString(attr, i, nullptr);
        if (name && PaperByName(dest, info, name, size)) return true;
    }
    attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col");
    if (attr && ippGetValueTag(attr) == IPP_TAG_BEGIN_COLLECTION &&
        PaperFromCollection(dest, info, ippGetCollection(attr, 0), size))
        return true;
    // A destination that states no default at all: the library's choice.
    return cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
}

// The destination's default resolution in dots per inch; false when it
// reports none.
bool DefaultResolution(cups_dest_t* dest, cups_dinfo_t* info, float& dpiX, float& dpiY) {
    ipp_attribute_t* attr =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (!attr || ippGetValueTag(attr) != IPP_TAG_RESOLUTION) return false;
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    int xres = ippGetResolution(attr, 0, &yres, &units);
    double factor = units == IPP_RES_PER_CM ? 2.54 : 1.0;
    dpiX = static_cast<float>(std::max(1.0, xres * factor));
    dpiY = static_cast<float>(std::max(1.0, yres * factor));
    return true;
}

int Hundredths(double mm) { return static_cast<int>(std::lround(mm * 100.0)); }

// The paper and the margins as the media database had them, for the job.
cups_size_t JobPaper(const PrinterSetup& setup) {
    cups_size_t size;
    std::memset(&size, 0, sizeof size);
    std::snprintf(size.media, sizeof size.media, "%s", setup.media.c_str());
    size.width = Hundredths(setup.mediaWidthMm);
    size.length = Hundredths(setup.mediaLengthMm);
    size.left = Hundredths(setup.leftMm);
    size.right = Hundredths(setup.rightMm);
    size.top = Hundredths(setup.topMm);
    size.bottom = Hundredths(setup.bottomMm);
    return size;
}

// The job's options: its paper, and no scaling of any kind.
int JobOptions(const PrinterSetup& setup, cups_dest_t* dest, cups_dinfo_t* info,
               cups_option_t** options) {
    int count = 0;
    if (!setup.media.empty()) {
        cups_size_t size = JobPaper(setup);
        count = cupsAddDestMediaOptions(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT,
                                        &size, count, options);
        if (count == 0) count = cupsAddOption("media", setup.media.c_str(), count, options);
    }
    count = cupsAddOption("print-scaling", "none", count, options);
    count = cupsAddOption("fit-to-page", "false", count, options);
    return count;
}

bool SendDocument(cups_dest_t* dest, cups_dinfo_t* info, int jobId, const std::string& title,
                  const std::string& pdf) {
    bool ok = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, jobId, title.c_str(),
                                    CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    if (ok)
        ok =
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
    // Finishing also ends a document whose data did not all arrive.
    ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info);
    return ok && Succeeded(finished);
}

}  // namespace

bool DeviceReadDefaultPrinter(PrinterSetup& setup, PrintError& error) {
    UseFallbackPaper(setup);
    setup.name.clear();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) {
        if (!SchedulerAnswers())
            error = {PrintTrouble::kNoScheduler, SchedulerAddress()};
        else
            error = {PrintTrouble::kNoDefault, ""};
        return false;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info) {
        // Without what the printer says of itself its paper is not known.
        error = RequestFailure(nullptr, dest->name);
        cupsFreeDests(1, dest);
        return false;
    }
    setup.name = dest->name;
    DefaultResolution(dest, info, setup.dpiX, setup.dpiY);
    cups_size_t size;
    if (DefaultPaper(dest, info, size) && size.width > 0 && size.length > 0) UsePaper(setup, size);
    cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return true;
}

bool DeviceBeginSheet(const PrinterSetup& setup, PrintError& error) {
    DeviceAbandonSheet();
    sheet.surface = cairo_pdf_surface_create_for_stream(
        AppendPdf, nullptr, setup.mediaWidthMm * kPointsPerMm, setup.mediaLengthMm * kPointsPerMm);
    sheet.cr = cairo_create(sheet.surface);
    if (cairo_status(sheet.cr) != CAIRO_STATUS_SUCCESS) {
        error = {PrintTrouble::kNoPage, cairo_status_to_string(cairo_status(sheet.cr))};
        DeviceAbandonSheet();
        return false;
    }
    long width = 0, length = 0;
    SheetPixels(setup, width, length);
    cairo_t* cr = sheet.cr;
    cairo_translate(cr, setup.leftMm * kPointsPerMm, setup.topMm * kPointsPerMm);
    cairo_scale(cr, 72.0 / setup.dpiX, 72.0 / setup.dpiY);
    cairo_rectangle(cr, 0, 0, static_cast<double>(width), static_cast<double>(length));
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    return true;
}

void DeviceSheetMoveTo(long px, long py) {
    if (!sheet.cr) return;
    cairo_move_to(sheet.cr, static_cast<double>(px), static_cast<double>(py));
    sheet.havePoint = true;
}

void DeviceSheetLineTo(long px, long py) {
    if (!sheet.cr) return;
    if (!sheet.havePoint) {
        DeviceSheetMoveTo(px, py);
        return;
    }
    cairo_line_to(sheet.cr, static_cast<double>(px), static_cast<double>(py));
    if (++sheet.segments % kSegmentsPerStroke == 0) {
        cairo_stroke(sheet.cr);
        cairo_move_to(sheet.cr, static_cast<double>(px), static_cast<double>(py));
    }
}

bool DeviceFinishSheet(std::string& pdf, PrintError& error) {
    if (!sheet.cr) {
        error = {PrintTrouble::kNoPage, ""};
        return false;
    }
    cairo_stroke(sheet.cr);
    cairo_show_page(sheet.cr);
    cairo_destroy(sheet.cr);
    sheet.cr = nullptr;
    cairo_surface_finish(sheet.surface);
    cairo_status_t status = cairo_surface_status(sheet.surface);
    cairo_surface_destroy(sheet.surface);
    sheet.surface = nullptr;
    sheet.havePoint = false;
    sheet.segments = 0;
    pdf.swap(sheet.pdf);
    sheet.pdf.clear();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = {PrintTrouble::kNoPage, cairo_status_to_string(status)};
        return false;
    }
    return true;
}

void DeviceAbandonSheet() {
    if (sheet.cr) cairo_destroy(sheet.cr);
    if (sheet.surface) {
        cairo_surface_finish(sheet.surface);
        cairo_surface_destroy(sheet.surface);
    }
    sheet = SheetState{};
}

bool DeviceSubmitSheet(const PrinterSetup& setup, const std::string& title, const std::string& pdf,
                       PrintError& error) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, setup.name.c_str(), nullptr);
    if (!dest) {
        error = RequestFailure(nullptr, setup.name);
        if (error.trouble == PrintTrouble::kOther) error = {PrintTrouble::kNotFound, setup.name};
        return false;
    }
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_option_t* options = nullptr;
    int optionCount = info ? JobOptions(setup, dest, info, &options) : 0;
    int jobId = 0;
    bool ok = info && Succeeded(cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &jobId,
                                                  title.c_str(), optionCount, options));
    if (ok) {
        ok = SendDocument(dest, info, jobId, title, pdf);
        if (!ok) {
            error = RequestFailure(dest, setup.name);
            cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, jobId);
        }
    } else {
        error = RequestFailure(dest, setup.name);
    }
    cupsFreeOptions(optionCount, options);
    if (info) cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    return ok;
}

}  // namespace exporter

// The module's table (base/module.h), read by print_loader.cpp.
extern "C" const exporter::PrintModule pelora_print_module = {
    exporter::DeviceReadDefaultPrinter, exporter::DeviceBeginSheet,  exporter::DeviceSheetMoveTo,
    exporter::DeviceSheetLineTo,        exporter::DeviceFinishSheet, exporter::DeviceAbandonSheet,
    exporter::DeviceSubmitSheet,
};

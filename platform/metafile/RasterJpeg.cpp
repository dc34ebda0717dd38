// Progressive JPEG read with libjpeg at the largest fraction of its blocks
// (1/8, 1/4, 1/2) no smaller than the size asked, a row at a time; libjpeg
// keeps the whole picture's coefficients meanwhile (two bytes each, of
// every component), which is what such a picture costs. libjpeg reports an
// error by longjmp: every call that may is made from a function of its own
// that holds nothing with a destructor.

#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/RasterRead_p.h"
#include "platform/metafile/RasterScale_p.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace Metafile::Raster {

namespace {

// The most scans a progressive picture may have: each scan passes over
// its components' coefficients, so a few thousand bytes of scans repeated
// (libjpeg takes a scan that codes again what was coded for a warning)
// would cost thousands of passes over a large picture. Real pictures have
// some ten; libjpeg-turbo's own tools stop at 500.
constexpr int MostScans = 500;

struct TJpegError {
    jpeg_error_mgr Manager{};
    std::jmp_buf Jump{};
    bool TooManyScans = false;
    // While the scans are read (jpeg_start_decompress): the budget each
    // iMCU row of a scan is charged to; spent, the reading stops.
    TRasterBudget* Budget = nullptr;
    bool Spent = false;
};

void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

void OnJpegMessage(j_common_ptr) {}

// Called before each iMCU row of a scan is read (and before the first
// scan): the row's blocks of the scan's components are charged, a scan
// coding nothing (an end-of-band run over them all) as much as one of many
// bytes, since libjpeg passes over every block.
void OnJpegProgress(j_common_ptr info) {
    if (!info->is_decompressor)
        return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    if (decompress->input_scan_number > MostScans) {
        error->TooManyScans = true;
        std::longjmp(error->Jump, 1);
    }
    if (!error->Budget)
        return;
    qint64 blocks = 0;
    for (int c = 0; c < decompress->comps_in_scan && c < MAX_COMPS_IN_SCAN; ++c)
        if (const jpeg_component_info* component = decompress->cur_comp_info[c])
            blocks += qint64(component->width_in_blocks) * component->v_samp_factor;
    if (!error->Budget->Pixels(double(blocks), TRasterBudget::BlocksPerUnit)) {
        error->Spent = true;
        std::longjmp(error->Jump, 1);
    }
}

struct TJpegRead {
    jpeg_decompress_struct Info{};
    TJpegError Error;
    jpeg_progress_mgr Progress{};
    bool Made = false;

    ~TJpegRead() {
        if (Made)
            jpeg_destroy_decompress(&Info);
    }
};

// The header read: false when libjpeg refused it.
bool StartJpeg(TJpegRead& read, QByteArrayView data) {
    read.Info.err = jpeg_std_error(&read.Error.Manager);
    read.Error.Manager.error_exit = OnJpegError;
    read.Error.Manager.output_message = OnJpegMessage;
    if (setjmp(read.Error.Jump))
        return false;
    jpeg_create_decompress(&read.Info);
    read.Made = true;
    read.Progress.progress_monitor = OnJpegProgress;
    read.Info.progress = &read.Progress;
    jpeg_mem_src(&read.Info, reinterpret_cast<const unsigned char*>(data.data()), (unsigned long)data.size());
    return jpeg_read_header(&read.Info, TRUE) == JPEG_HEADER_OK;
}

bool StartDecompress(TJpegRead& read) {
    if (setjmp(read.Error.Jump))
        return false;
    return jpeg_start_decompress(&read.Info) == TRUE;
}

bool ReadJpegLine(TJpegRead& read, JSAMPROW line) {
    if (setjmp(read.Error.Jump))
        return false;
    return jpeg_read_scanlines(&read.Info, &line, 1) == 1;
}

// The bytes of the coefficients libjpeg keeps of a progressive picture.
qint64 CoefficientBytes(const jpeg_decompress_struct& info) {
    qint64 bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        // Rounded up to whole MCUs' blocks.
        const qint64 across = (qint64(component.width_in_blocks) + component.h_samp_factor - 1) /
                              component.h_samp_factor * component.h_samp_factor;
        const qint64 down = (qint64(component.height_in_blocks) + component.v_samp_factor - 1) /
                            component.v_samp_factor * component.v_samp_factor;
        bytes += across * down * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

} // namespace

THeader JpegHeader(QByteArrayView data) {
    THeader header;
    TJpegRead read;
    if (!StartJpeg(read, data))
        return header;
    header.Size = QSize(int(read.Info.image_width), int(read.Info.image_height));
    header.Progressive = read.Info.progressive_mode && read.Info.jpeg_color_space != JCS_CMYK &&
                         read.Info.jpeg_color_space != JCS_YCCK;
    return header;
}

namespace {

// The fraction's denominator: 8, 4, 2 or 1.
int JpegDenominator(QSize own, QSize size) {
    const int fraction = std::min(own.width() / std::max(size.width(), 1), own.height() / std::max(size.height(), 1));
    return fraction >= 8 ? 8 : fraction >= 4 ? 4 : fraction >= 2 ? 2 : 1;
}

} // namespace

QSize JpegDecodedSize(QSize own, QSize size) {
    const int denominator = JpegDenominator(own, size);
    return {(own.width() + denominator - 1) / denominator, (own.height() + denominator - 1) / denominator};
}

TRefusal ReadJpeg(QByteArrayView data, QSize size, TScaler& scaler, qint64 memory, bool* outOfMemory) {
    TJpegRead read;
    if (!StartJpeg(read, data))
        return TRefusal::Damaged;
    jpeg_decompress_struct& info = read.Info;
    // What two shares of the helpers' memory cannot hold is too complex.
    if (CoefficientBytes(info) > 3 * PictureHelper::MaxRasterBytes)
        return TRefusal::TooComplex;
    // Beyond what this decoding may hold: too complex for want of memory
    // (a helper of more shares may decode it), before any is taken.
    if (CoefficientBytes(info) > memory) {
        *outOfMemory = true;
        return TRefusal::TooComplex;
    }
    const auto stopped = [&read, outOfMemory] {
        const bool beyond = read.Error.TooManyScans || read.Error.Spent;
        *outOfMemory = !beyond && read.Error.Manager.msg_code == JERR_OUT_OF_MEMORY;
        return *outOfMemory || beyond ? TRefusal::TooComplex : TRefusal::Damaged;
    };
    const QSize own(int(info.image_width), int(info.image_height));
    const QSize decoded = JpegDecodedSize(own, size);
    info.scale_num = 1;
    info.scale_denom = unsigned(JpegDenominator(own, size));
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return TRefusal::Damaged;
    info.out_color_space = JCS_EXT_BGRX;
    read.Error.Budget = &scaler.Budget();
    const bool started = StartDecompress(read);
    read.Error.Budget = nullptr;
    if (!started)
        return stopped();
    if (int(info.output_width) != decoded.width() || int(info.output_height) != decoded.height() ||
        info.output_components != 4)
        return TRefusal::Damaged;
    std::vector<JSAMPLE> line(size_t(info.output_width) * 4);
    for (int y = 0; y < int(info.output_height); ++y) {
        if (scaler.Spent())
            return TRefusal::TooComplex;
        if (!ReadJpegLine(read, line.data()))
            return stopped();
        const JSAMPLE* at = line.data();
        scaler.Add(y, 0, 1, int(info.output_width), [at](int i) {
            const JSAMPLE* p = at + 4 * i;
            return TColour{float(p[2]), float(p[1]), float(p[0]), 255.0f};
        });
    }
    return TRefusal::None;
}

} // namespace Metafile::Raster

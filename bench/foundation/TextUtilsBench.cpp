// UTF-8 <-> UTF-16 over a Bible-sized text, against a plain copy of the same
// bytes as the floor.

#include "foundation/text/TextUtils.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// About 4 MB of verse-like text: mostly ASCII with Greek, Hebrew and some
// characters outside the 16-bit range mixed in.
const std::string& SampleText() {
    static const std::string text = [] {
        const std::string pieces[] = {
            "In the beginning God created the heaven and the earth. ",
            "\xE1\xBC\x90\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xE1\xBC\xA6\xCE\xBD \xE1\xBD\x81 "
            "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 ",
            "\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA ",
            "And God said, Let there be light: and there was light. \xF0\x9F\x95\x8A ",
        };
        std::string out;
        for (size_t i = 0; out.size() < 4 * 1024 * 1024; ++i)
            out += pieces[i % 4];
        return out;
    }();
    return text;
}

void BM_UTF8ToWideAndBack(benchmark::State& state) {
    const std::string& text = SampleText();
    for (auto _ : state) {
        const QString wide = UTF8ToWide(text);
        std::string back = WideToUTF8(wide);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_UTF8ToWideAndBack)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
    const std::string& text = SampleText();
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

} // namespace

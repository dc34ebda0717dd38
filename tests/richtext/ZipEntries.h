/*
 * Reads the archive with libarchive in one forward pass, copying each entry's bytes out before the
 * next header is read.
 */
#pragma once
// The entries of a zip held in memory (a Word document), by name.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <map>
#include <string>

inline std::map<std::string, std::string> Unzip(const std::string& bytes) {
    std::map<std::string, std::string> out;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    EXPECT_EQ(archive_read_open_memory(a, bytes.data(), bytes.size()), ARCHIVE_OK);
    archive_entry* entry = nullptr;
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        std::string data(size_t(archive_entry_size(entry)), '\0');
        if (!data.empty())
            archive_read_data(a, data.data(), data.size());
        // A path that occurs twice in the archive keeps the bytes of its later entry.
        out[archive_entry_pathname(entry)] = data;
    }
    archive_read_free(a);
    return out;
}

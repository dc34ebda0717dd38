/*
 * Runs OpenWebLink over a table of addresses with the URL opener replaced by one that records.
 * Accepted addresses must reach the opener in normalized form; the others must return false
 * without reaching it.
 */
#include "foundation/ui/WebLinks.h"

#include "foundation/base/ScopedHook.h"

#include <QString>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

TEST(WebLinks, OnlyWebPagesAndMailGoToTheDesktop) {
    struct Case {
        const char* address;
        const char* opened; // nullptr: refused
    } cases[] = {
        {"https://example.org/page?q=1", "https://example.org/page?q=1"},
        {"  HTTP://Example.org  ", "http://example.org"},
        {"www.example.org/about", "http://www.example.org/about"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"file:///bin/sh", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"FILE:///etc/passwd", nullptr},
        {"ftp://example.org/file", nullptr},
        {"smb://server/share", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ov://bible.kjv?id=1.1.1", nullptr},
        {"http://", nullptr},
        {"mailto:", nullptr},
        {"", nullptr},
    };
    std::vector<QString> opened;
    // Nothing is started on the desktop. The recorder reports success each time, so a false result
    // can come only from OpenWebLink itself.
    const TScopedHook opener(GlobalUtils::SetUrlOpener, [&](const QUrl& url) {
        opened.push_back(url.toString());
        return true;
    });
    for (const auto& c : cases) {
        // Emptied for each address, so the comparison below also shows a refused address that was
        // passed on, or one opened twice.
        opened.clear();
        const bool result = GlobalUtils::OpenWebLink(QString::fromUtf8(c.address));
        EXPECT_EQ(result, c.opened != nullptr) << c.address;
        EXPECT_EQ(opened, c.opened ? std::vector<QString>{QString::fromUtf8(c.opened)} : std::vector<QString>{})
            << c.address;
    }
}

#pragma once

// The words a reader sees in an HTML mail body, as plain text: tags dropped, entities decoded,
// one line per block, lines of quoted blocks ("blockquote") marked with "> " as a plain-text reply
// quotes them. Scripts, styles and the document head are left out; nothing is fetched. Any input gives
// some text, possibly empty.

#include <QByteArrayView>
#include <QString>

namespace qv::HtmlText {

// `encoding` names the bytes' character set; empty lets the document's own declaration decide.
QString plainText(QByteArrayView html, const char* encoding = "UTF-8");

} // namespace qv::HtmlText

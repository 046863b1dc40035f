#pragma once

// Everything one analyzer reported: its name and key, its error and warnings in full, and the whole
// of its measured data as a tree open at the root. Read-only; the close button and Escape ask the
// presenter to close it.

#include "core/report/ReportDossier.h"

#include <optional>

#include <QWidget>

class QAbstractButton;

namespace qv {

class JSONDetail;

class AnalyzerDetailSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sheetMinimumWidth = 560;
    static constexpr int sheetMinimumHeight = 460;
    // A set-aside member whose text is at most this long is read back on opening; a longer one off
    // the window's thread.
    static constexpr qsizetype readAtOnceBytes = 1 << 20;

    explicit AnalyzerDetailSheet(const AnalyzerResult& analyzer, QWidget* parent = nullptr);

    const AnalyzerResult& analyzer() const { return m_analyzer; }
    QAbstractButton* closeButton() const { return m_close; }
    // The data's tree; none until a set-aside member has been read back, or when it could not be.
    JSONDetail* tree() const { return m_tree; }

Q_SIGNALS:
    void closeRequested();

private:
    void showData(QWidget* into, const std::optional<JSONValue>& data);

    AnalyzerResult m_analyzer;
    QAbstractButton* m_close;
    JSONDetail* m_tree = nullptr;
};

} // namespace qv

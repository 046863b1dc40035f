#pragma once

// Everything one analyzer reported: its name and key, its error and warnings in full, and the whole
// of its measured data as a tree open at the root. Read-only; the close button and Escape ask the
// presenter to close it.

#include "core/report/ReportDossier.h"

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

    explicit AnalyzerDetailSheet(const AnalyzerResult& analyzer, QWidget* parent = nullptr);

    const AnalyzerResult& analyzer() const { return m_analyzer; }
    QAbstractButton* closeButton() const { return m_close; }
    JSONDetail* tree() const { return m_tree; }

Q_SIGNALS:
    void closeRequested();

private:
    AnalyzerResult m_analyzer;
    QAbstractButton* m_close;
    JSONDetail* m_tree;
};

} // namespace qv

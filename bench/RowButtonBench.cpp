// A row button (a suggestion under the report chat) painted and asked its size again and again, as a
// hover or a layout nearby does, with an ordinary title and with titles a service might send: 100,000
// letters, Latin and Hebrew letters in turn, and emoji joined into one cluster.

#include "ui/design/RowButton.h"

#include <algorithm>

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace qv;

enum Title { ordinary, letters, twoDirections, joinedEmoji };

QString title(int kind)
{
    switch (kind) {
    case letters:
        return QString(100'000, QLatin1Char('m'));
    case twoDirections: {
        QString text;
        for (int i = 0; i < 100'000; ++i)
            text += i % 2 ? QChar(0x05D0 + i % 27) : QChar(u'a' + i % 26);
        return text;
    }
    case joinedEmoji: {
        QString text;
        for (int i = 0; i < 5'000; ++i)
            text += QStringLiteral("\U0001F469\u200D");
        return text;
    }
    default:
        return QStringLiteral("What changed after the move?");
    }
}

void BM_RowButtonPaint(benchmark::State& state)
{
    const int kind = int(state.range(0));
    VitrelUI::RowButton button(title(kind));
    button.resize(std::min(button.sizeHint().width(), 320), button.sizeHint().height());
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        benchmark::DoNotOptimize(button.sizeHint());
        image.fill(Qt::transparent);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const char* names[] = {"ordinary", "100,000 letters", "Latin and Hebrew in turn", "joined emoji"};
    state.SetLabel(names[kind]);
}
BENCHMARK(BM_RowButtonPaint)->DenseRange(ordinary, joinedEmoji)->Unit(benchmark::kMicrosecond);

} // namespace

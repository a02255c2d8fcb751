// The radix sort orders as a stable sort by the numbers does: ties in the order given,
// negative numbers, zero and infinity in place, and many keys sharing their high digits.
#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/radix_sort.h"

using namespace quorrin;

namespace {

struct Item {
    double value;
    std::uint32_t index;
};

}  // namespace

class tst_radix_sort : public QObject {
    Q_OBJECT

  private slots:
    void as_a_stable_sort_data();
    void as_a_stable_sort();
};

void tst_radix_sort::as_a_stable_sort_data() {
    QTest::addColumn<QVector<double>>("values");
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("ties keep their order") << QVector<double>{2, 1, 2, 1, 2, 1};
    QTest::newRow("negative, zero, infinity")
        << QVector<double>{3.5, -inf, 0, -2, inf, -0.5, 1e-300, -1e-300, inf, 0};
    QTest::newRow("one") << QVector<double>{7};
    QTest::newRow("none") << QVector<double>{};
    // Energies alike in their high digits: only the low digits tell them apart.
    QVector<double> close;
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> near(29.5, 29.6);
    for (int i = 0; i < 20000; ++i) {
        close.push_back(i % 7 == 0 ? 29.55 : near(random));
    }
    QTest::newRow("twenty thousand alike") << close;
}

void tst_radix_sort::as_a_stable_sort() {
    QFETCH(QVector<double>, values);
    std::vector<Item> items;
    for (qsizetype i = 0; i < values.size(); ++i) {
        items.push_back({values[i], static_cast<std::uint32_t>(i)});
    }
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.value < b.value; });
    radix_sort(items, [](const Item& item) { return ordered_bits(item.value); });
    QCOMPARE(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        QCOMPARE(items[i].value, expected[i].value);
        QCOMPARE(items[i].index, expected[i].index);
    }
}

QTEST_GUILESS_MAIN(tst_radix_sort)
#include "tst_radix_sort.moc"

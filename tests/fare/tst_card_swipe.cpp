// SPDX-License-Identifier: MIT
// The card: its start values and what each swipe takes and says.

#include "expected_texts.h"
#include "fare_state.h"
#include "spelled_text.h"
#include "started_fare_state.h"

#include <QTest>

#include <cstdint>

using korvessa::FareState;

namespace {

// Drives InitFareState and SwipeCard and checks both the text returned and the fields left in
// FareState. Each test or row builds its own state, so none depends on swipes made by another. A
// swipe takes 2 while the balance covers it; otherwise it leaves the balance alone and returns the
// refusal.
const std::u16string kBalanceOf8 = expected::Balance(8);
const std::u16string kRefusal = expected::kRefusal;

}  // namespace

Q_DECLARE_METATYPE(std::u16string)

class CardSwipeTest : public QObject {
    Q_OBJECT

private slots:
    void initGivesTenOnTheCardAndAFareOfTwo()
    {
        // Starts from values unlike the expected ones, so the check fails if either field is left
        // unset.
        FareState state{3.0f, 7};
        korvessa::InitFareState(state);
        QCOMPARE(state.CardBalance, 10.0f);
        QCOMPARE(state.Fare, std::int16_t{2});
    }

    void successiveSwipesFromTheStart_data()
    {
        QTest::addColumn<int>("swipe");
        QTest::addColumn<float>("balanceAfter");
        QTest::addColumn<std::u16string>("text");
        QTest::newRow("first swipe takes 2 of 10") << 1 << 8.0f << kBalanceOf8;
        QTest::newRow("second swipe") << 2 << 6.0f << expected::Balance(6);
        QTest::newRow("third swipe") << 3 << 4.0f << expected::Balance(4);
        QTest::newRow("fourth swipe") << 4 << 2.0f << expected::Balance(2);
        // The limit is inclusive: after four swipes 10 - 4 * 2 = 2 is left, which still pays and
        // leaves 0.
        QTest::newRow("exactly 2 left still pays") << 5 << 0.0f << expected::Balance(0);
        QTest::newRow("empty card refuses") << 6 << 0.0f << kRefusal;
        QTest::newRow("empty card keeps refusing") << 7 << 0.0f << kRefusal;
        QTest::newRow("never goes negative") << 50 << 0.0f << kRefusal;
    }

    void successiveSwipesFromTheStart()
    {
        QFETCH(int, swipe);
        QFETCH(float, balanceAfter);
        QFETCH(std::u16string, text);

        FareState state = StartedState();
        std::u16string shown;
        // Only the last swipe's text is kept; the earlier ones just bring the card to the row's
        // starting point.
        for (int i = 0; i < swipe; ++i)
            shown = korvessa::SwipeCard(state);

        QCOMPARE(Spelled(shown), Spelled(text));
        QCOMPARE(state.CardBalance, balanceAfter);
        QCOMPARE(state.Fare, std::int16_t{2});
    }

    void refusalLeavesTheBalanceAsItWas()
    {
        // A balance below the price is refused as it stands, and shown as it is.
        FareState state{1.0f, 2};
        const std::u16string shown = korvessa::SwipeCard(state);
        QCOMPARE(state.CardBalance, 1.0f);
        // The character at index 9 is where the refusal states the balance, here 1.
        QCOMPARE(Spelled(shown.substr(9, 1)), Spelled(u"1"));
        QVERIFY2(shown.starts_with(u"\u4F59\u989D\u4E0D\u8DB3\uFF0C"), qPrintable(Spelled(shown)));
    }

    void swipeUsesItsOwnPriceNotTheFareField()
    {
        FareState state = StartedState();
        // A price taken from this field would leave 10 - 5 = 5 instead of 8.
        state.Fare = 5;
        const std::u16string shown = korvessa::SwipeCard(state);
        QCOMPARE(state.CardBalance, 8.0f);
        QCOMPARE(Spelled(shown), Spelled(kBalanceOf8));
    }
};

QTEST_APPLESS_MAIN(CardSwipeTest)
#include "tst_card_swipe.moc"

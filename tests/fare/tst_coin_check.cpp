// SPDX-License-Identifier: MIT
// The coin slot: which texts pay the fare, and that paying never touches the card.

#include "expected_texts.h"
#include "fare_state.h"
#include "spelled_text.h"
#include "started_fare_state.h"

#include <QTest>

using korvessa::FareState;

namespace {

// Feeds CheckCoin texts as the coin box would hold them and expects one of two answers, accepted
// or pay two. The text is read as a number, which has to equal the state's Fare exactly; more is
// refused just as less is. The last test mixes in SwipeCard to show that coins and card stay
// apart: an accepted coin adds nothing to the balance.
const std::u16string kAccepted = expected::kAccepted;
const std::u16string kPayTwo = expected::kPayTwo;

}  // namespace

Q_DECLARE_METATYPE(std::u16string)

class CoinCheckTest : public QObject {
    Q_OBJECT

private slots:
    void amountMustEqualTheFare_data()
    {
        QTest::addColumn<std::u16string>("coinText");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly the fare") << std::u16string(u"2") << true;
        QTest::newRow("decimal point and zero") << std::u16string(u"2.0") << true;
        QTest::newRow("leading zero") << std::u16string(u"02") << true;
        QTest::newRow("unit after the amount is ignored") << std::u16string(u"2\u5143") << true;
        QTest::newRow("line break after the amount") << std::u16string(u"2\n") << true;
        QTest::newRow("full-width space before the amount") << std::u16string(u"\u30002") << true;
        QTest::newRow("pasted line break before the amount") << std::u16string(u"\r\n2") << true;
        // The escape ends after four hex digits, so the text is "2", U+3000, "0"; the blank is
        // skipped and 20 is not the fare.
        QTest::newRow("full-width space inside: 2 0 is 20") << std::u16string(u"2\u30000") << false;
        QTest::newRow("empty box reads zero") << std::u16string() << false;
        QTest::newRow("underpaying") << std::u16string(u"1") << false;
        QTest::newRow("overpaying") << std::u16string(u"3") << false;
        QTest::newRow("amounts are not added up: 20") << std::u16string(u"20") << false;
        QTest::newRow("letters only") << std::u16string(u"abc") << false;
        // Refused only if the amount is compared as a double: floats near 2 lie about 2.4e-7
        // apart, so rounding to float would turn this into exactly 2.
        QTest::newRow("just above the fare") << std::u16string(u"2.0000001") << false;
        QTest::newRow("negative fare") << std::u16string(u"-2") << false;
        QTest::newRow("fullwidth digit is no digit") << std::u16string(u"\uFF12") << false;
    }

    void amountMustEqualTheFare()
    {
        QFETCH(std::u16string, coinText);
        QFETCH(bool, accepted);
        const FareState state = StartedState();
        QCOMPARE(Spelled(korvessa::CheckCoin(state, coinText)), Spelled(accepted ? kAccepted : kPayTwo));
    }

    void typingKeyByKeyChecksEachText_data()
    {
        QTest::addColumn<std::u16string>("typed");
        // One entry for each character typed, since the test looks up an answer for every prefix.
        QTest::addColumn<QList<bool>>("acceptedAfterEachKey");
        QTest::newRow("20: accepted, then refused") << std::u16string(u"20") << QList<bool>{true, false};
        // The prefixes are "2", "2." and "2.0", and all of them read as 2.
        QTest::newRow("2.0: accepted three times") << std::u16string(u"2.0") << QList<bool>{true, true, true};
    }

    void typingKeyByKeyChecksEachText()
    {
        QFETCH(std::u16string, typed);
        QFETCH(QList<bool>, acceptedAfterEachKey);
        const FareState state = StartedState();
        // Starts at 1 because the first check comes after the first key; the entry for a prefix of
        // that length is at length - 1.
        for (std::size_t length = 1; length <= typed.size(); ++length) {
            const bool accepted = acceptedAfterEachKey.at(static_cast<qsizetype>(length - 1));
            QCOMPARE(Spelled(korvessa::CheckCoin(state, typed.substr(0, length))),
                     Spelled(accepted ? kAccepted : kPayTwo));
        }
    }

    void comparesWithTheFareField()
    {
        FareState state = StartedState();
        // Unlike a swipe, which has its own price, the coin check follows this field: 3 now pays
        // and 2 no longer does.
        state.Fare = 3;
        QCOMPARE(Spelled(korvessa::CheckCoin(state, u"3")), Spelled(kAccepted));
        QCOMPARE(Spelled(korvessa::CheckCoin(state, u"2")), Spelled(kPayTwo));
    }

    void payingLeavesAnEmptyCardEmpty()
    {
        FareState state = StartedState();
        // Five swipes at 2 use up the starting balance of 10.
        for (int i = 0; i < 5; ++i)
            (void)korvessa::SwipeCard(state);
        // A copy taken before the coin, to compare both fields with afterwards.
        const FareState before = state;

        QCOMPARE(Spelled(korvessa::CheckCoin(state, u"2")), Spelled(kAccepted));
        QCOMPARE(state.CardBalance, before.CardBalance);
        QCOMPARE(state.Fare, before.Fare);

        // Had the coin been credited to the card, this swipe would pay; it has to be refused, with
        // the balance still 0.
        const std::u16string next = korvessa::SwipeCard(state);
        QVERIFY2(next.starts_with(u"\u4F59\u989D\u4E0D\u8DB3"), qPrintable(Spelled(next)));
        QCOMPARE(state.CardBalance, 0.0f);
    }
};

QTEST_APPLESS_MAIN(CoinCheckTest)
#include "tst_coin_check.moc"

// SPDX-License-Identifier: MIT
#pragma once

#include "hosted_window.h"

#include <QObject>
#include <QTest>

#include <memory>

// A test case that keeps one hosted window open from its first test function
// to its last, such as a long run of edits or a benchmark. Derive from it in
// place of QObject, and list this header among the test's sources so that
// moc sees it.
class OneWindowTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<HostedWindow> window_;

private slots:
    void initTestCase()
    {
        PrepareHostApplication();
        window_ = ActiveHostedWindow();
        QVERIFY2(window_ != nullptr, "the window never became active");
    }

    void cleanupTestCase() { window_.reset(); }
};

#pragma once

#include <QString>

namespace kavlo::store {
class Connection;
}

namespace kavlo::test {

// Made-up holders and sales for measuring the program on a file that has
// grown large. Texts marked "printf" are SQLite printf() formats of one
// whole number.
struct SampleData {
    // Holder i (1 to holders): card printf("%08X", i * cardStep), name
    // "Holder i", address printf(address, i), phone printf(phone, i), or of
    // i % phoneCycle when that is not 0.
    int holders = 0;
    int cardStep = 7919; // spreads the cards over the index
    QString address = QStringLiteral("Street %d");
    QString phone = QStringLiteral("0917%d");
    int phoneCycle = 0;

    // Sale i (1 to sales): by holder (i * holderStride) % holders + 1, except
    // that every walkInEvery-th sale (0: none) is by a card without a holder
    // row, printf(walkInCard, i), or of i % walkInCards when that is not 0.
    int sales = 0;
    int holderStride = 1;
    int walkInEvery = 0;
    QString walkInCard = QStringLiteral("WALK%d");
    int walkInCards = 0;
    // Amount: amount + (i % amountCycle) * amountStep.
    double amount = 50;
    int amountCycle = 1;
    double amountStep = 0;
    // Dated firstDate plus i * spanSeconds / sales whole seconds: the last
    // sale spanSeconds after firstDate.
    QString firstDate = QStringLiteral("2020-01-01");
    qint64 spanSeconds = 0;

    // The files the benchmarks measure on, at any size:
    // - a card record of a known holder: a 50-peso sale a minute from
    //   2020-01-01, by every holder in turn;
    static SampleData cardRecordFile(int holders, int sales);
    // - the Report page: ten years of sales from 2016-01-01, every tenth by
    //   one of 50,000 cards without a holder row, loads and deductions;
    static SampleData reportPageFile(int holders, int sales);
    // - the printed report: 40 sales a second from 2026-11-01, every third by
    //   a card without a holder row.
    static SampleData printedReportFile(int holders, int sales);
};

// Adds them to the file in one transaction. Throws StoreError.
void AddSampleData(store::Connection& conn, const SampleData& data);

} // namespace kavlo::test

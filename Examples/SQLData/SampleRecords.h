#pragma once

// The records of the sample table "data": invented airlines, aircraft, airports and the
// texts about them, made by a fixed pseudo-random sequence so every run gives the same
// records. The first SampleRowCount records are the sample itself; a longer table (the
// benchmarks' 100,000 rows) goes on with records of the same kinds, with a photo in one
// row of ten after the sample (drawn from fewer scenes, so they are drawn once each).

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

struct TAircraftPhoto;

constexpr int SampleRowCount = 200;

struct TSampleRecord
{
    int Id = 0;
    QString Airline;
    QString Registration;
    QString Aircraft;
    QString Location;
    QDate Date;
    QByteArray Photo; // PNG bytes; empty: no photo (NULL)
    QString History;  // null: none (NULL)
    QString Info;     // null: none (NULL)
};

// A small generator whose sequence is fixed by its seed on every platform (the standard
// library's distributions are not).
class TSampleRandom
{
public:
    explicit TSampleRandom(uint64_t Seed) : FState(Seed) {}
    uint64_t Next();
    // 0 .. Bound - 1.
    int Below(int Bound);
    // True with a chance of Percent in 100.
    bool Chance(int Percent) { return Below(100) < Percent; }

private:
    uint64_t FState;
};

class TSampleRecordGenerator
{
public:
    TSampleRecordGenerator();
    ~TSampleRecordGenerator();

    // Records are made in order: 0, 1, 2, ...
    TSampleRecord Next();

private:
    QString NewRegistration(int Airline);
    QString History(const TSampleRecord &Record, int Airline, int Aircraft);
    QString Info(const TSampleRecord &Record, int Aircraft);
    QByteArray Photo(const TAircraftPhoto &Photo);

    TSampleRandom FRandom;
    int FIndex = 0;
    std::set<QString> FRegistrations;
    // Drawn pictures by their description, so a long table draws each one once.
    std::map<QByteArray, QByteArray> FPhotos;
};

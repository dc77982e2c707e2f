#pragma once

// The console reporter of the benchmark programs, remembering each benchmark's CPU time
// per iteration (the median of its repetitions, where it has them) so that a program can
// print the ratios it is held to at the end of a run. CPU time, not real time: every
// measured side runs on one thread, and on a shared machine the real time of a pinned
// benchmark also counts the slices other processes take from its core.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

// The checks failed in this run, in order, each once.
inline std::vector<std::string> &BenchFailures()
{
    static std::vector<std::string> Failures;
    return Failures;
}

// Ends the case with What as its error unless Ok; answers Ok. Inside the timed loop the
// caller must leave the loop when it answers false.
inline bool BenchCheck(benchmark::State &State, bool Ok, const std::string &What)
{
    if (Ok)
        return true;
    std::vector<std::string> &Failures = BenchFailures();
    if (std::find(Failures.begin(), Failures.end(), What) == Failures.end())
        Failures.push_back(What);
    if (!State.error_occurred())
        State.SkipWithError(What.c_str());
    return false;
}

// Records a failure of the run (a goal missed, say) that belongs to no one case.
inline void BenchFail(const std::string &What)
{
    std::vector<std::string> &Failures = BenchFailures();
    if (std::find(Failures.begin(), Failures.end(), What) == Failures.end())
        Failures.push_back(What);
}

// The goal a ratio's note states, read from the note itself so that the printed goal and
// the one held are the same: the first "<= X", ">= X", "< X" or "> X" in it ("goal <= 1.5",
// "one operation is half; goal <= 0.05", "goal < 500, each in a fresh process"). A note
// may give a goal per argument, "<= 1.5 at 200 rows, <= 2 at 100000": the clause naming
// Arg holds for it, else the first clause naming none. A note without one ("for
// information") holds nothing.
struct TBenchGoal
{
    std::string Op; // empty: no goal
    double Limit = 0;

    bool Holds(double Value) const
    {
        if (Op == "<=")
            return Value <= Limit;
        if (Op == ">=")
            return Value >= Limit;
        if (Op == "<")
            return Value < Limit;
        if (Op == ">")
            return Value > Limit;
        return true;
    }

    static TBenchGoal Of(const char *Note, const std::string &Arg = std::string())
    {
        TBenchGoal Unqualified, ForArg;
        bool HaveUnqualified = false, HaveForArg = false;
        const std::string Text = Note ? Note : "";
        for (size_t I = 0; I < Text.size(); ++I) {
            if (Text[I] != '<' && Text[I] != '>')
                continue;
            TBenchGoal Goal;
            Goal.Op = Text.substr(I, I + 1 < Text.size() && Text[I + 1] == '=' ? 2 : 1);
            const char *Start = Text.c_str() + I + Goal.Op.size();
            char *End = nullptr;
            Goal.Limit = std::strtod(Start, &End);
            if (End == Start)
                continue;
            size_t After = size_t(End - Text.c_str());
            while (After < Text.size() && Text[After] == ' ')
                ++After;
            std::string At;
            if (Text.compare(After, 3, "at ") == 0)
                for (After += 3; After < Text.size() && std::isalnum(static_cast<unsigned char>(Text[After])); ++After)
                    At += Text[After];
            if (At.empty() && !HaveUnqualified) {
                Unqualified = Goal;
                HaveUnqualified = true;
            } else if (!At.empty() && At == Arg && !HaveForArg) {
                ForArg = Goal;
                HaveForArg = true;
            }
            I = After > I ? After - 1 : I;
        }
        return HaveForArg ? ForArg : Unqualified;
    }
};

template <typename T>
bool BenchCheckEqual(benchmark::State &State, const T &Actual, const T &Expected, const std::string &What)
{
    return BenchCheck(State, Actual == Expected,
                      What + ": " + std::to_string(Actual) + ", expected " + std::to_string(Expected));
}

class TBenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        // A benchmark run with repetitions is held to its median, which comes after them; a
        // benchmark one of whose runs failed a check is held to nothing.
        for (const Run &R : Runs) {
            const std::string Name = Key(R.run_name.function_name, R.run_name.args);
            if (R.error_occurred) {
                // A case that failed without BenchCheck (SkipWithError) fails the run as well.
                const std::vector<std::string> &Failures = BenchFailures();
                if (std::find(Failures.begin(), Failures.end(), R.error_message) == Failures.end())
                    BenchFail(Name + ": " + R.error_message);
                FFailed.insert(Name);
                FTimes.erase(Name);
                std::erase_if(FCounters, [&](const auto &Entry) { return Entry.first.rfind(Name + ":", 0) == 0; });
            }
            const bool Held = R.run_type == Run::RT_Iteration ||
                              (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median");
            if (!Held || FFailed.count(Name) != 0)
                continue;
            FTimes[Name] = R.GetAdjustedCPUTime();
            for (const auto &[CounterName, Counter] : R.counters)
                FCounters[Name + ":" + CounterName] = Counter.value;
        }
    }

    // Prints counter Numerator of NumeratorFunction over counter Denominator of
    // DenominatorFunction (benchmarks without arguments).
    void PrintCounterRatio(const std::string &Title, const std::string &NumeratorFunction, const std::string &Numerator,
                           const std::string &DenominatorFunction, const std::string &Denominator, const char *Goal) const
    {
        const auto N = FCounters.find(NumeratorFunction + ":" + Numerator);
        const auto D = FCounters.find(DenominatorFunction + ":" + Denominator);
        if (N != FCounters.end() && D != FCounters.end() && D->second > 0) {
            PrintHeld(Title, N->second / D->second, Goal, 4);
        } else if (N != FCounters.end() && D != FCounters.end()) {
            const bool Held = TBenchGoal::Of(Goal).Op.empty();
            std::printf("%-46s       n/a   (%.4f over %.4f; %s)%s\n", Title.c_str(), N->second, D->second, Goal,
                        Held ? "" : "  MISSED");
            if (!Held)
                BenchFail(Title + ": goal not measurable, the denominator is 0");
        } else {
            PrintNotMeasured(Title);
        }
    }

    // Counter Numerator over counter Denominator of Function ("BM_X/4000" with its
    // arguments); 0 where either is missing or the denominator is not positive.
    double CounterRatio(const std::string &Function, const std::string &Numerator, const std::string &Denominator) const
    {
        const auto N = FCounters.find(Function + ":" + Numerator);
        const auto D = FCounters.find(Function + ":" + Denominator);
        return N != FCounters.end() && D != FCounters.end() && D->second > 0 ? N->second / D->second : 0;
    }

    // Prints counter Name of Function (a benchmark without arguments).
    void PrintCounter(const std::string &Title, const std::string &Function, const std::string &Name,
                      const char *Note) const
    {
        const auto Value = FCounters.find(Function + ":" + Name);
        if (Value != FCounters.end())
            PrintHeld(Title, Value->second, Note, 2);
        else
            PrintNotMeasured(Title);
    }

    // Prints Numerator / Denominator once per argument (a row count, say); benchmarks
    // without arguments are printed with the default single empty argument.
    void PrintRatio(const std::string &Title, const std::string &Numerator, const std::string &Denominator,
                    const char *Goal, std::initializer_list<const char *> Args = {""}) const
    {
        for (const char *Arg : Args) {
            const auto N = FTimes.find(Key(Numerator, Arg));
            const auto D = FTimes.find(Key(Denominator, Arg));
            if (N == FTimes.end() || D == FTimes.end() || D->second <= 0) {
                PrintNotMeasured(Title + (*Arg ? std::string(", ") + Arg + " rows" : std::string()));
                continue;
            }
            if (*Arg)
                PrintHeld(Title, N->second / D->second, Goal, 4, Arg);
            else
                PrintHeld(Title, N->second / D->second, Goal, 2);
        }
    }

    // The time of Numerator over that of Denominator ("BM_X/100" with their arguments);
    // negative when either was not measured.
    double Ratio(const std::string &Numerator, const std::string &Denominator) const
    {
        const auto N = FTimes.find(Numerator);
        const auto D = FTimes.find(Denominator);
        return N != FTimes.end() && D != FTimes.end() && D->second > 0 ? N->second / D->second : -1;
    }

    // Prints the time of Function at NumeratorArg over its time at DenominatorArg.
    void PrintArgRatio(const std::string &Title, const std::string &Function, const std::string &NumeratorArg,
                       const std::string &DenominatorArg, const char *Goal) const
    {
        const auto N = FTimes.find(Key(Function, NumeratorArg));
        const auto D = FTimes.find(Key(Function, DenominatorArg));
        if (N != FTimes.end() && D != FTimes.end() && D->second > 0)
            PrintHeld(Title, N->second / D->second, Goal, 4);
        else
            PrintNotMeasured(Title);
    }

    // Prints the time of Function (with its arguments, "BM_X/100") in the benchmark's unit
    // against Limit, a goal the program is held to: a time over it fails the run, as a
    // failed check does.
    void PrintTimeGoal(const std::string &Title, const std::string &Function, double Limit) const
    {
        const auto Time = FTimes.find(Function);
        if (Time == FTimes.end()) {
            PrintNotMeasured(Title);
            return;
        }
        const bool Met = Time->second < Limit;
        std::printf("%-46s %9.1f   (goal < %g)%s\n", Title.c_str(), Time->second, Limit, Met ? "" : "  MISSED");
        if (!Met)
            BenchFail(Title + ": goal missed");
    }

    // PrintTimeGoal for every benchmark measured whose name starts with Prefix (each
    // argument and each case of a family), titled by its name.
    void PrintTimeGoals(const std::string &Prefix, double Limit) const
    {
        for (const auto &[Name, Time] : FTimes)
            if (Name.rfind(Prefix, 0) == 0)
                PrintTimeGoal(Name, Name, Limit);
    }

    // Lists the failed checks and missed goals; answers the program's exit code, 1 when
    // there is one.
    static int ExitCode()
    {
        const std::vector<std::string> &Failures = BenchFailures();
        if (Failures.empty())
            return 0;
        std::printf("\nChecks failed (their cases report no time) and goals missed:\n");
        for (const std::string &Failure : Failures)
            std::printf("  %s\n", Failure.c_str());
        return 1;
    }

private:
    // Prints the line of Value with Decimals places (and Arg's row count where it has
    // one) and holds it to the goal its note states; a missed goal is marked and fails
    // the run.
    static void PrintHeld(const std::string &Title, double Value, const char *Note, int Decimals,
                          const char *Arg = nullptr)
    {
        if (Arg && *Arg)
            std::printf("%-46s %8s rows %9.*f   (%s)", Title.c_str(), Arg, Decimals, Value, Note);
        else
            std::printf("%-46s %9.*f   (%s)", Title.c_str(), Decimals, Value, Note);
        const bool Met = TBenchGoal::Of(Note, Arg ? Arg : "").Holds(Value);
        std::printf("%s\n", Met ? "" : "  MISSED");
        if (!Met)
            BenchFail(Title + (Arg && *Arg ? std::string(", ") + Arg + " rows" : std::string()) + ": goal missed");
    }

    // A ratio one of whose cases failed its check; a ratio of cases left out by a filter
    // prints nothing.
    void PrintNotMeasured(const std::string &Title) const
    {
        if (!FFailed.empty())
            std::printf("%-46s not measured: a case failed its check\n", Title.c_str());
    }

    static std::string Key(const std::string &Function, const std::string &Args)
    {
        return Args.empty() ? Function : Function + "/" + Args;
    }

    std::set<std::string> FFailed;
    std::map<std::string, double> FTimes;
    std::map<std::string, double> FCounters; // "function/args:counter"

};

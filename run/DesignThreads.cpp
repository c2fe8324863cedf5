#include "run/DesignThreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "model/AnalysisResultsProvider.h"
#include "model/RunServices.h"
#include "model/modGlobal.h"
#include "plate/PlateSectionContext.h"
#include "plate/modPlateDesignACI02.h"
#include "platform/FpFaults.h"
#include "platform/MessageSink.h"
#include "platform/Platform.h"
#include "stiffener/StiffenerDesignSteps.h"
#include "stiffener/StiffenerSectionContext.h"
#include "stiffener/modBeamDesignACI02.h"

namespace varnel {

namespace {

// What the forces fetched ahead for one element may hold besides the values: a call that raised a
// fault flag, threw, or showed messages. Rare, so kept apart from the values.
struct CallEvent {
    int Combo = 0;
    int Faults = 0;
    std::exception_ptr Thrown;
    std::size_t FirstMessage = 0;
    std::size_t MessageCount = 0;
};

// One element on its way through: prepared on the run's thread, designed on a worker, taken back
// on the run's thread.
template <class Phase>
struct alignas(64) ElementJob {  // apart on cache lines: neighbours are written by different workers
    // Prepared by the run's thread.
    int Element = 0;
    typename Phase::Inputs Inputs{};
    std::exception_ptr InputFault;  // reading the inputs failed: the element fails at its start
    int Fetched = 0;                // calls made, 1..Fetched; none after a failed one
    std::vector<float> Forces;      // per combination, Phase::kForces values
    std::vector<uint8_t> Returned;  // the provider's failure flag per call
    std::vector<CallEvent> Events;
    std::vector<std::string> ProviderMessages;

    // Left by the design.
    typename Phase::Outcome Outcome{};
    std::exception_ptr Fault;
    int16_t FaultCombination = 0;  // the combination the design was in when it failed
    bool PhaseMessageSet = false;
    std::string PhaseMessage;
    int LeftFaults = 0;                   // fault flags raised after the design's last check
    std::vector<std::size_t> ShownCalls;  // ProviderMessages to show, in the order the design called

    // The hand-overs, on the slot's own cache line: the element whose inputs and forces are ready,
    // the element whose design is complete, and the workers asleep until the first is theirs. Counted,
    // not flagged: a worker woken for this slot's element may still be on its way out of the wait when
    // another, a window later, falls asleep on it.
    std::atomic<int> PreparedFor{0};
    std::atomic<int> DoneFor{0};
    std::atomic<int> Sleepers{0};
    std::condition_variable WorkerWake;  // waited on under the pipeline's lock
};

// A pause in a spinning wait, easing the core for its sibling thread.
inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}
constexpr int kSpins = 2000;
// How long a worker whose element is not yet prepared keeps looking, giving way, before it sleeps.
constexpr std::chrono::microseconds kLookFor{200};

// Thrown at a progress point of a worker when the run no longer wants its work.
struct Abandoned {};

// PhaseMessage as a lane's model holds it before each element: no design writes a NUL, so any
// other value is the design's own.
constexpr std::string_view kUntouched{"\0untouched", 10};

// The provider a design sees on a lane: the calls fetched ahead for its element, served as the
// provider answered them, with the faults the call raised, its exception and its messages.
template <class Phase>
class FetchedForces : public AnalysisResultsProvider {
public:
    void Serve(ElementJob<Phase>& job) noexcept { job_ = &job; }

    uint8_t QueryAnalysisDone(uint8_t&) override { throw std::logic_error("not an element phase call"); }
    uint8_t GetNodeDisplacements(int32_t, int16_t, float&, float&, float&, float&, float&, float&) override {
        throw std::logic_error("not an element phase call");
    }
    uint8_t GetPlateForces(int32_t element, int16_t combination, float& Nx, float& Ny, float& Nxy, float& Mx, float& My,
                           float& Mxy) override {
        const float* v = nullptr;
        const uint8_t flag = Call(element, combination, v);
        Nx = v[0], Ny = v[1], Nxy = v[2], Mx = v[3], My = v[4], Mxy = v[5];
        return flag;
    }
    uint8_t GetStiffenerForces(int32_t element, int16_t combination, float (&forces)[12]) override {
        const float* v = nullptr;
        const uint8_t flag = Call(element, combination, v);
        std::copy(v, v + 12, forces);
        return flag;
    }

private:
    uint8_t Call(int32_t element, int16_t combination, const float*& values) {
        ElementJob<Phase>& job = *job_;
        if (element != job.Element || combination < 1 || combination > job.Fetched) {
            throw std::logic_error("forces asked for that were not fetched ahead");
        }
        for (const CallEvent& e : job.Events) {
            if (e.Combo != combination) { continue; }
            for (std::size_t m = 0; m < e.MessageCount; ++m) { job.ShownCalls.push_back(e.FirstMessage + m); }
            RaiseFpFaults(e.Faults);
            if (e.Thrown) { std::rethrow_exception(e.Thrown); }
        }
        values = job.Forces.data() + static_cast<std::size_t>(combination - 1) * Phase::kForces;
        return job.Returned[static_cast<std::size_t>(combination - 1)];
    }

    ElementJob<Phase>* job_ = nullptr;
};

// The progress points a design meets on a lane. The run's thread alone shows the counter and pumps;
// a hold between two pumps never waits, since only a pump can suspend the run, but it checks the
// fault flags exactly as the run's own point does.
class LaneProgress : public ProgressPoints {
public:
    explicit LaneProgress(const std::atomic<bool>& stop) : stop_(stop) {}
    void SetCounter(const std::string&) override { throw std::logic_error("a lane shows no counter"); }
    void SetCount(int, int) override { throw std::logic_error("a lane shows no counter"); }
    void PumpThenWait() override { throw std::logic_error("a lane does not pump"); }
    void HoldWhileSuspended() override {
        CheckFpFaults("progress point");
        if (stop_.load(std::memory_order_relaxed)) { throw Abandoned{}; }
    }

private:
    const std::atomic<bool>& stop_;
};

// Where elements are designed: a context of the phase, a model holding only what a design reads
// (the combination types, counts, factors and constants of the run) and its own PhaseMessage.
template <class Phase>
struct Lane {
    Lane(const DesignModel& m, const std::atomic<bool>& stop) : progress(stop) {
        model.NumLoadCombos = m.NumLoadCombos;
        model.NumPlateElements = m.NumPlateElements;
        model.NumStiffenerElements = m.NumStiffenerElements;
        model.Units = m.Units;
        model.Factors = m.Factors;
        model.Constants = m.Constants;
        model.LoadCombination.ComboType = m.LoadCombination.ComboType;
        Phase::PrepareContext(context, model);
    }

    typename Phase::Context context;
    DesignModel model;
    FetchedForces<Phase> provider;
    LaneProgress progress;
    RunServices run{model, provider, progress};
};

// Messages a provider shows while it is called ahead, held with the element.
class HeldMessages : public MessageSink {
public:
    void Show(const std::string& text) override { into->push_back(text); }
    std::vector<std::string>* into = nullptr;
};

template <class Phase>
class ElementPipeline : private HoldListener {
public:
    ElementPipeline(RunServices& run, const Phase& phase, int threads)
        : run_(run),
          m_(run.Model),
          phase_(phase),
          n_(phase.Count(m_)),
          combos_(m_.NumLoadCombos),
          hostLane_(m_, stop_) {
        const int workers = std::clamp(threads, 1, std::max(1, n_));
        // Far enough ahead to keep every worker busy while one works through a slow element, within
        // a bound on the fetched forces.
        const std::size_t perJob =
            static_cast<std::size_t>(std::max(1, combos_)) * (Phase::kForces * sizeof(float) + 1);
        const std::size_t byMemory = (std::size_t{32} << 20) / perJob;
        window_ = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(64 * workers), byMemory));
        window_ = std::clamp(window_, std::min(n_, workers + 2), std::max(1, n_));
        jobs_ = std::vector<ElementJob<Phase>>(static_cast<std::size_t>(window_));
        for (auto& job : jobs_) {
            job.Forces.assign(static_cast<std::size_t>(std::max(0, combos_)) * Phase::kForces, 0.0f);
            job.Returned.assign(static_cast<std::size_t>(std::max(0, combos_)), 0);
        }
        auto held = std::make_shared<HeldMessages>();
        held_ = held.get();
        heldSink_ = std::move(held);
        for (int w = 0; w < workers; ++w) { lanes_.push_back(std::make_unique<Lane<Phase>>(m_, stop_)); }
        run_.Progress.SetHoldListener(this);
        threads_.reserve(static_cast<std::size_t>(workers));
        try {
            for (int w = 0; w < workers; ++w) {
                threads_.emplace_back([this, w] { Work(*lanes_[static_cast<std::size_t>(w)]); });
            }
        } catch (...) {
            // Fewer workers than asked for, perhaps none: the run's thread designs what is left.
        }
    }

    ~ElementPipeline() {
        run_.Progress.SetHoldListener(nullptr);
        {
            std::lock_guard lock(mutex_);
            stop_.store(true);
        }
        resume_.notify_all();
        for (auto& job : jobs_) { job.WorkerWake.notify_all(); }
        for (auto& t : threads_) { t.join(); }
    }

    ElementPipeline(const ElementPipeline&) = delete;
    ElementPipeline& operator=(const ElementPipeline&) = delete;

    void Run() {
        Prepare(std::min(n_, window_));
        const int batch = std::max(1, window_ / 8);
        for (int i = 1; i <= n_; ++i) {
            const int reach = std::min(n_, i + window_ - 1);  // the slots free once element i - 1 is taken
            if (reach - preparedUpTo_ >= batch) { Prepare(reach); }
            run_.Progress.SetCount(i, n_);
            run_.Progress.PumpThenWait();

            ElementJob<Phase>& job = JobOf(i);
            if (threads_.empty()) {
                Design(job, hostLane_, false);
            } else {
                // Most waits are short, and waking a sleeping thread costs more than an element: spin a
                // little before sleeping.
                for (int spin = 0; spin < kSpins && job.DoneFor.load(std::memory_order_acquire) != i; ++spin) {
                    CpuRelax();
                }
                if (job.DoneFor.load(std::memory_order_acquire) != i) {
                    // The other workers go on while this element takes its time: fill the free slots first.
                    if (preparedUpTo_ < reach) { Prepare(reach); }
                    // Said before the last look, as the worker publishes before it looks whether anyone
                    // waits: one of the two sees the other (both sequentially consistent).
                    std::unique_lock lock(mutex_);
                    awaited_.store(i);
                    hostWake_.wait(lock, [&] { return job.DoneFor.load() == i; });
                    awaited_.store(0, std::memory_order_relaxed);
                }
                // On one thread a fault flag the pump raised is found by this element's checks: design it
                // again here, with the flag.
                if (FpFaultRaised()) { Design(job, hostLane_, false); }
            }
            Take(job);
        }
    }

private:
    ElementJob<Phase>& JobOf(int i) { return jobs_[static_cast<std::size_t>((i - 1) % window_)]; }

    void Holding(bool held) noexcept override {
        {
            std::lock_guard lock(mutex_);
            paused_.store(held);
        }
        if (!held) { resume_.notify_all(); }
    }

    // Reads the inputs and fetches the forces of the elements up to `last`, on the run's thread.
    void Prepare(int last) {
        struct Faults {  // the run's own pending faults stay pending; each call's are kept with it
            int pending = TakeFpFaults();
            ~Faults() { RaiseFpFaults(pending); }
        } faults;
        // The held sink takes the thread's place and back by swapping, without counting references.
        struct Hold {
            std::shared_ptr<MessageSink>& sink;
            std::shared_ptr<MessageSink>& other;
            Hold(std::shared_ptr<MessageSink>& s, std::shared_ptr<MessageSink>& o) : sink(s), other(o) {
                sink.swap(other);
            }
            ~Hold() { sink.swap(other); }
            Hold(const Hold&) = delete;
            Hold& operator=(const Hold&) = delete;
        } hold(ThisThreadPlatform().Messages, heldSink_);
        while (preparedUpTo_ < last) {
            const int i = preparedUpTo_ + 1;
            ElementJob<Phase>& job = JobOf(i);
            PrepareOne(job, i);
            preparedUpTo_ = i;
            // Handed over at once, so that no worker waits for a batch; woken only when it sleeps, which
            // costs this thread more than an element (published before the look, as in Run).
            job.PreparedFor.store(i);
            if (job.Sleepers.load() != 0) {
                { std::lock_guard lock(mutex_); }
                job.WorkerWake.notify_all();
            }
        }
    }

    void PrepareOne(ElementJob<Phase>& job, int i) {
        job.Element = i;
        job.InputFault = nullptr;
        job.Fetched = 0;
        job.Events.clear();
        job.ProviderMessages.clear();
        try {
            job.Inputs = Phase::Read(m_, i);
        } catch (...) {
            job.InputFault = std::current_exception();
            return;
        }
        held_->into = &job.ProviderMessages;
        for (int c = 1; c <= combos_; ++c) {
            float* v = job.Forces.data() + static_cast<std::size_t>(c - 1) * Phase::kForces;
            std::fill(v, v + Phase::kForces, 0.0f);
            const std::size_t before = job.ProviderMessages.size();
            std::exception_ptr thrown;
            uint8_t flag = 1;
            try {
                flag = Phase::Fetch(run_.Provider, i, static_cast<int16_t>(c), v);
            } catch (...) { thrown = std::current_exception(); }
            job.Returned[static_cast<std::size_t>(c - 1)] = flag;
            job.Fetched = c;
            const std::size_t shown = job.ProviderMessages.size() - before;
            if (thrown || shown != 0) { job.Events.push_back({c, 0, thrown, before, shown}); }
            // A design never asks past a failed call.
            if (flag != 0 || thrown) { break; }
        }
        // Faults the calls raised go with the first call: a design's fetch loops always start there and
        // check no fault flag until they have asked for every combination, or ended the run.
        if (const int raised = TakeFpFaults(); raised != 0) { job.Events.push_back({1, raised, nullptr, 0, 0}); }
    }

    // Designs one element on a lane. A worker starts from clear fault flags; the run's thread keeps
    // its own, as one thread would.
    void Design(ElementJob<Phase>& job, Lane<Phase>& lane, bool clearFaults) {
        phase_.Start(job.Outcome);
        job.Fault = nullptr;
        job.FaultCombination = 0;
        job.PhaseMessageSet = false;
        job.LeftFaults = 0;
        job.ShownCalls.clear();
        if (job.InputFault) {
            job.Fault = job.InputFault;
            job.FaultCombination = lane.context.Combination;
            return;
        }
        if (clearFaults) { ClearFpFaults(); }
        lane.model.PhaseMessage.assign(kUntouched);
        lane.provider.Serve(job);
        try {
            Phase::Design(lane.context, lane.run, job.Element, job.Inputs, job.Outcome);
        } catch (const Abandoned&) { throw; } catch (...) {
            job.Fault = std::current_exception();
            job.FaultCombination = lane.context.Combination;
        }
        if (lane.model.PhaseMessage != kUntouched) {
            job.PhaseMessageSet = true;
            job.PhaseMessage.swap(lane.model.PhaseMessage);
        }
        if (!job.Fault) { job.LeftFaults = TakeFpFaults(); }
    }

    // The element's part of the run, in element order on the run's thread.
    void Take(ElementJob<Phase>& job) {
        for (std::size_t m : job.ShownCalls) { ThisThreadPlatform().Messages->Show(job.ProviderMessages[m]); }
        Phase::Store(m_, job.Element, job.Outcome);
        if (job.PhaseMessageSet) { m_.PhaseMessage.swap(job.PhaseMessage); }
        if (job.Fault) {
            m_.FailedAt.Item = job.Element, m_.FailedAt.Combination = job.FaultCombination;
            std::rethrow_exception(job.Fault);
        }
        RaiseFpFaults(job.LeftFaults);
    }

    // Waits until element i is prepared and the run is not held; false when the run no longer wants
    // work. The lock is taken only to sleep: a ready element, the common case, costs two loads.
    bool AwaitStart(ElementJob<Phase>& job, int i) {
        const auto prepared = [&] { return job.PreparedFor.load(std::memory_order_acquire) == i; };
        for (int spin = 0; spin < kSpins && !prepared() && !stop_.load(std::memory_order_relaxed); ++spin) {
            CpuRelax();
        }
        // While the run's thread is what holds the workers back, each element comes within a few
        // microseconds, and waking a sleeper would cost that thread more than the element: go on
        // looking, giving way to other threads, for a while before sleeping.
        if (!prepared()) {
            const auto until = std::chrono::steady_clock::now() + kLookFor;
            while (!prepared() && !stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until) {
                std::this_thread::yield();
            }
        }
        if (!prepared()) {
            std::unique_lock lock(mutex_);
            job.Sleepers.fetch_add(1);
            job.WorkerWake.wait(lock, [&] { return stop_.load() || job.PreparedFor.load() == i; });
            job.Sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
        // A suspended run holds its workers at the next element.
        if (paused_.load()) {
            std::unique_lock lock(mutex_);
            resume_.wait(lock, [&] { return stop_.load() || !paused_.load(); });
        }
        return !stop_.load();
    }

    void Work(Lane<Phase>& lane) noexcept {
        for (;;) {
            const int i = nextClaim_.fetch_add(1, std::memory_order_relaxed);
            if (i > n_) { return; }
            ElementJob<Phase>& job = JobOf(i);
            if (!AwaitStart(job, i)) { return; }
            try {
                Design(job, lane, true);
            } catch (const Abandoned&) { return; } catch (...) {
                job.Fault = std::current_exception();
            }
            // Published before the look at who waits, as the run's thread says it waits before its last
            // look (both sequentially consistent): one of the two sees the other. The lock, taken only
            // when the run's thread waits for this element, keeps the wake from falling between its look
            // and its sleep.
            job.DoneFor.store(i);
            if (awaited_.load() == i) {
                { std::lock_guard lock(mutex_); }
                hostWake_.notify_one();
            }
        }
    }

    RunServices& run_;
    DesignModel& m_;
    const Phase& phase_;
    const int n_;
    const int combos_;
    int window_ = 1;
    int preparedUpTo_ = 0;
    std::vector<ElementJob<Phase>> jobs_;
    HeldMessages* held_ = nullptr;
    std::shared_ptr<MessageSink> heldSink_;  // held_, or the thread's own sink while it is lent out

    // The workers' side of the run, beside each slot's own: whether the user holds the run, whether
    // the run still wants work, and which element the run's thread sleeps for. Changed under the lock
    // when a sleeper may be waiting for them, read without it.
    std::mutex mutex_;
    std::condition_variable resume_, hostWake_;
    std::atomic<bool> paused_{false};
    std::atomic<int> awaited_{0};
    std::atomic<bool> stop_{false};  // also read at a lane's progress points
    std::atomic<int> nextClaim_{1};
    Lane<Phase> hostLane_;
    std::vector<std::unique_ptr<Lane<Phase>>> lanes_;
    std::vector<std::thread> threads_;
};

struct PlatePhase {
    using Inputs = PlateElementInputs;
    using Outcome = PlateElementOutcome;
    using Context = PlateSectionContext;
    static constexpr int kForces = 6;

    int16_t FirstUltimate = 0;

    static int Count(const DesignModel& m) { return m.NumPlateElements; }
    static void PrepareContext(Context& s, const DesignModel& m) { PreparePlateContext(s, m); }
    static Inputs Read(const DesignModel& m, int i) { return ReadPlateElement(m.PlateElement, i); }
    static uint8_t Fetch(AnalysisResultsProvider& p, int i, int16_t c, float* v) {
        return p.GetPlateForces(i, c, v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    void Start(Outcome& out) const { out.Start(FirstUltimate); }
    static void Design(Context& s, RunServices& run, int i, const Inputs& in, Outcome& out) {
        DesignPlateElement(s, run, i, in, out);
    }
    static void Store(DesignModel& m, int i, const Outcome& out) { StorePlateElement(m.PlateResult, i, out); }
};

struct StiffenerPhase {
    using Inputs = StiffenerElementInputs;
    using Outcome = StiffenerElementOutcome;
    using Context = StiffenerSectionContext;
    static constexpr int kForces = 12;

    int16_t FirstUltimate = 0;

    static int Count(const DesignModel& m) { return m.NumStiffenerElements; }
    static void PrepareContext(Context& s, const DesignModel& m) { PrepareStiffenerContext(s, m); }
    static Inputs Read(const DesignModel& m, int i) { return ReadStiffenerElement(m.StiffenerElement, i); }
    static uint8_t Fetch(AnalysisResultsProvider& p, int i, int16_t c, float* v) {
        float forces[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        const uint8_t flag = p.GetStiffenerForces(i, c, forces);
        std::copy(forces, forces + 12, v);
        return flag;
    }
    void Start(Outcome& out) const { out.Start(FirstUltimate); }
    static void Design(Context& s, RunServices& run, int i, const Inputs& in, Outcome& out) {
        // The element count is a 16-bit count, so the number fits.
        DesignStiffenerElement(s, run, static_cast<int16_t>(i), in, out);
    }
    static void Store(DesignModel& m, int i, const Outcome& out) { StoreStiffenerElement(m.StiffenerResult, i, out); }
};

}  // namespace

void PlateDesignOnThreads(RunServices& run, int threads) {
    PlateSectionContext start;
    PlatePhase phase;
    phase.FirstUltimate = StartPlatePhase(run.Model, start);
    ElementPipeline<PlatePhase> pipeline(run, phase, threads);
    pipeline.Run();
}

void StiffenerDesignOnThreads(RunServices& run, int threads) {
    StiffenerSectionContext start;
    StiffenerPhase phase;
    phase.FirstUltimate = StartStiffenerPhase(run.Model, start);
    ElementPipeline<StiffenerPhase> pipeline(run, phase, threads);
    pipeline.Run();
}

}  // namespace varnel

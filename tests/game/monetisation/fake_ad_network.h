/*
 * Loads wait in one queue per ad format, and each fill or fail call answers the oldest one, so the
 * game must have asked before a test can answer. A fill builds an ad for the requested unit, hands
 * it to the game's completion and returns the same object, through which the test later fires
 * events. Completions run on the thread that answers, after the lock is released. The lock covers
 * the queues and the initialisation callback, but neither the journal nor the list of banners.
 */
#pragma once
// A fake of the second ad network for the direct-network tests. It writes what the game asked of
// it into the shared journal and keeps every pending completion, so a test answers the
// initialisation and each load by hand, and fires an ad's events itself; a test may answer from
// another thread, as the real SDK does.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_services.h"
#include "services/ad_network.h"
#include "services/service_set.h"

namespace monetisation_test {

// One template serves both full-screen formats because the event members come from Base. As Base
// is a template parameter, they need `this->` to be found.
template <class Base>
class FakeFullScreenAd final : public Base {
public:
    FakeFullScreenAd(Journal& journal, std::string kind, std::string unit)
        : journal_(journal), kind_(std::move(kind)), unit_(std::move(unit)) {}

    void show() override { journal_.add(kind_ + ".show " + unit_); }
    std::string adUnitId() const override { return unit_; }
    void destroy() override { journal_.add(kind_ + ".destroy " + unit_); }

    // The SDK's events, fired by the test.
    void close() { this->closed_.emit(); }
    // A null error stands for a failure the SDK gives no details for; handlers must check before
    // reading it.
    void failToShow(const services::AdError* error) { this->failed_.emit(error); }
    // The amount is in millionths of a currency unit: 1500 is 0.0015 for one impression, which the
    // revenue test expects as an ecpm of 1.5. The other fields of the value keep their defaults.
    void pay(std::int64_t micros) {
        services::AdValue value;
        value.valueMicros = micros;
        this->paid_.emit(value);
    }
    std::size_t handlerCount() const {
        return this->closed_.size() + this->failed_.size() + this->paid_.size();
    }

private:
    Journal& journal_;
    std::string kind_;
    std::string unit_;
};

using FakeAppOpenAd = FakeFullScreenAd<services::AppOpenAd>;
using FakeInterstitialAd = FakeFullScreenAd<services::InterstitialAd>;

class FakeBannerView final : public services::BannerView {
public:
    // The number tells apart views that share an ad unit, giving journal lines such as
    // "banner#2.load".
    FakeBannerView(Journal& journal, std::string unit, services::AdSize size,
                   services::AdPosition position, int number)
        : journal_(journal), unit_(std::move(unit)), size_(size), position_(position),
          name_("banner#" + std::to_string(number)) {}

    void loadAd(const services::AdRequest&) override { journal_.add(name_ + ".load"); }
    void show() override { journal_.add(name_ + ".show"); }
    void hide() override { journal_.add(name_ + ".hide"); }
    // Only marks and records the destruction. The object lives on while someone holds a reference,
    // so a test can still query it.
    void destroy() override {
        destroyed_ = true;
        journal_.add(name_ + ".destroy");
    }
    std::string adUnitId() const override { return unit_; }
    services::AdSize size() const override { return size_; }
    services::AdPosition position() const override { return position_; }
    bool isDestroyed() const override { return destroyed_; }

private:
    Journal& journal_;
    std::string unit_;
    services::AdSize size_;
    services::AdPosition position_;
    std::string name_;
    bool destroyed_ = false;
};

class FakeAdNetwork final : public services::AdNetwork {
public:
    explicit FakeAdNetwork(Journal& journal) : journal_(journal) {}

    void initialize(std::function<void(const services::InitializationStatus&)> done) override {
        journal_.add("adNetwork.initialize");
        std::lock_guard lock(mutex_);
        // Just one callback is kept: a second request before the answer replaces the first.
        initialization_ = std::move(done);
    }
    void loadAppOpenAd(const std::string& unit, const services::AdRequest&,
                       LoadCompletion<services::AppOpenAd> done) override {
        journal_.add("appOpen.load " + unit);
        std::lock_guard lock(mutex_);
        appOpenLoads_.push_back({unit, std::move(done)});
    }
    void loadInterstitialAd(const std::string& unit, const services::AdRequest&,
                            LoadCompletion<services::InterstitialAd> done) override {
        journal_.add("interstitial.load " + unit);
        std::lock_guard lock(mutex_);
        interstitialLoads_.push_back({unit, std::move(done)});
    }
    std::shared_ptr<services::BannerView> createBannerView(const std::string& unit,
                                                           services::AdSize size,
                                                           services::AdPosition position) override {
        journal_.add("banner.create " + unit);
        // Numbering starts at 1: with one view already in the list, the next is banner#2.
        auto view = std::make_shared<FakeBannerView>(journal_, unit, size, position,
                                                     static_cast<int>(banners.size()) + 1);
        banners.push_back(view);
        return view;
    }

    // --- answers, from the test (any thread)
    void finishInitialization() {
        // The callback is moved out under the lock and called without it, because it may request
        // loads, which take the same non-recursive mutex and would deadlock. If initialisation was
        // never requested, nothing happens.
        std::function<void(const services::InitializationStatus&)> done;
        {
            std::lock_guard lock(mutex_);
            done = std::move(initialization_);
        }
        if (done) done(services::InitializationStatus{});
    }
    // Fills the oldest pending app-open load; returns the ad.
    std::shared_ptr<FakeAppOpenAd> fillAppOpen() {
        auto load = take(appOpenLoads_);
        auto ad = std::make_shared<FakeAppOpenAd>(journal_, "appOpen", load.unit);
        load.done(ad, std::nullopt);
        return ad;
    }
    void failAppOpen(services::AdError error) { take(appOpenLoads_).done(nullptr, error); }
    std::shared_ptr<FakeInterstitialAd> fillInterstitial() {
        auto load = take(interstitialLoads_);
        auto ad = std::make_shared<FakeInterstitialAd>(journal_, "interstitial", load.unit);
        load.done(ad, std::nullopt);
        return ad;
    }
    void failInterstitial(services::AdError error) {
        take(interstitialLoads_).done(nullptr, error);
    }
    // Counts requests not yet answered, which lets a test prove that a failure caused no retry or
    // that a close caused a new load.
    std::size_t pendingAppOpenLoads() const {
        std::lock_guard lock(mutex_);
        return appOpenLoads_.size();
    }
    std::size_t pendingInterstitialLoads() const {
        std::lock_guard lock(mutex_);
        return interstitialLoads_.size();
    }

    // Holds a reference to each created view, even after the game drops its own.
    std::vector<std::shared_ptr<FakeBannerView>> banners;

private:
    template <class Ad>
    struct Load {
        std::string unit;
        LoadCompletion<Ad> done;
    };
    // Removes the oldest load and returns it by value, so the lock is gone before the caller runs
    // the completion. With two loads pending, a fill followed by a fail answers the first with an
    // ad and the second with an error. An empty queue throws, exposing a test that answers a
    // request never made.
    template <class Ad>
    Load<Ad> take(std::deque<Load<Ad>>& loads) {
        std::lock_guard lock(mutex_);
        if (loads.empty()) throw std::logic_error("no load is pending");
        Load<Ad> load = std::move(loads.front());
        loads.pop_front();
        return load;
    }

    Journal& journal_;
    // Mutable so that the const counters can lock it too.
    mutable std::mutex mutex_;
    std::function<void(const services::InitializationStatus&)> initialization_;
    std::deque<Load<services::AppOpenAd>> appOpenLoads_;
    std::deque<Load<services::InterstitialAd>> interstitialLoads_;
};

}  // namespace monetisation_test

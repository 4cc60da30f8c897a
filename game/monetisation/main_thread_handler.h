#pragma once
// Handlers for SDK events delivered on another thread, whose work belongs on the main thread.
//
//   ad->fullScreenContentClosed().add(key, onMainThread(Ref<Manager>(this), poster, [] {
//       return [](Manager& manager) { manager.OnAdClosed(); };
//   }));
//
// The outer function runs on the delivering thread with the event's arguments and returns what
// to run later (it copies what it needs out of the arguments, which do not outlive the event);
// that runs on the main thread in a later frame, unless the component is gone by then. Only the
// handle and the poster, both made on the main thread, cross threads; the handle is read on the
// main thread only.
#include <utility>

#include "engine/core/handle.h"
#include "engine/core/main_thread_queue.h"

namespace game {

template <class T, class F>
auto onMainThread(engine::Ref<T> self, engine::MainThreadPoster post, F bind) {
    return [self, post, bind](auto&&... args) {
        post([self, work = bind(std::forward<decltype(args)>(args)...)]() mutable {
            if (T* target = self.get()) work(*target);
        });
    };
}

}  // namespace game

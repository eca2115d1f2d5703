#include "platform/framework/io_service.hpp"

#include <exception>
#include <string>

#include "platform/engine/process_signals.hpp"
#include "platform/framework/log.hpp"

namespace framework {

IoService& IoService::Instance() {
  static IoService service;
  return service;
}

IoService::~IoService() {
  Shutdown();
}

boost::asio::io_context& IoService::Context() {
  std::lock_guard lock(mutex_);
  if (!context_) {
    context_ = std::make_unique<boost::asio::io_context>(1);
    work_ = std::make_unique<WorkGuard>(context_->get_executor());
    worker_ = engine::StartWorkerThread([context = context_.get()] {
      while (true) {
        try {
          context->run();
          return;
        } catch (const std::exception& error) {
          Log::Error(std::string("I/O worker: handler failed: ") + error.what());
        }
      }
    });
  }
  return *context_;
}

bool IoService::Running() const {
  std::lock_guard lock(mutex_);
  return context_ != nullptr;
}

void IoService::Shutdown() {
  std::unique_ptr<boost::asio::io_context> context;
  std::thread worker;
  {
    std::lock_guard lock(mutex_);
    if (!context_) {
      return;
    }
    work_.reset();
    context_->stop();
    // Moved out so that the join happens without the lock: a handler calling Running() would
    // otherwise wait for the mutex while this call waits for the worker.
    context = std::move(context_);
    worker = std::move(worker_);
  }
  worker.join();
  // Destroying the context destroys the handlers that never ran.
  context.reset();
}

}  // namespace framework

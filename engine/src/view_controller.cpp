#include "view_controller.h"

#include <QTimer>
#include <exception>
#include <iostream>

namespace engine {

ViewController::ViewController(int width, int height, std::unique_ptr<EngineInstance> engine)
    : engine_(std::move(engine)), view_(std::make_unique<QQuickWindow>()) {
    const double ratio = view_->devicePixelRatio() > 0 ? view_->devicePixelRatio() : 1.0;
    view_->resize(static_cast<int>(width / ratio), static_cast<int>(height / ratio));
    engine_->attachView(view_.get());
    // frameSwapped comes from the render thread; the callback runs on the UI thread.
    connect(
        view_.get(), &QQuickWindow::frameSwapped, this, [this] { engine_->frameShown(); },
        Qt::QueuedConnection);
    // The entry point runs from the event loop, after the host has registered its plug-ins.
    QTimer::singleShot(0, this, [this] {
        try {
            engine_->runEntryPoint();
        } catch (const std::exception& error) {
            std::cerr << "engine: the app's entry point failed: " << error.what() << '\n';
        }
    });
}

ViewController::~ViewController() {
    engine_->shutDown();
    view_.reset();
    engine_.reset();
}

void ViewController::forceRedraw() {
    view_->update();
    if (!view_->isExposed() && engine_->hasContent()) {
        QMetaObject::invokeMethod(
            this, [this] { engine_->frameShown(); }, Qt::QueuedConnection);
    }
}

}  // namespace engine

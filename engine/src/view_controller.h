#pragma once

#include <QObject>
#include <QQuickWindow>
#include <memory>

#include "engine_instance.h"

namespace engine {

// The view (a QQuickWindow) and the engine it took over. The view is also its native window.
class ViewController : public QObject {
  public:
    ViewController(int width, int height, std::unique_ptr<EngineInstance> engine);
    ~ViewController() override;

    static ViewController& from(EngineViewControllerRef ref) {
        return *reinterpret_cast<ViewController*>(ref);
    }
    EngineViewControllerRef ref() { return reinterpret_cast<EngineViewControllerRef>(this); }
    EngineViewRef viewRef() { return reinterpret_cast<EngineViewRef>(view_.get()); }

    EngineInstance& engine() { return *engine_; }
    QQuickWindow& view() { return *view_; }
    void forceRedraw();

  private:
    std::unique_ptr<EngineInstance> engine_;
    std::unique_ptr<QQuickWindow> view_;
};

}  // namespace engine

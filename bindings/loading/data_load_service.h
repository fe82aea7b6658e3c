#pragma once
// What the data natives (load, send, sendAndLoad of XML and LoadVars) ask
// of the player: queue a request whose answer goes to a script object's
// onData, to a browser window, or nowhere. A runtime without a player
// (NoDataLoads) refuses every request.
#include <string>

namespace lumora {

class MovieClip;
class ScriptObject;
class ScriptRuntime;

struct DataRequest {
  std::string url;          // a GET request's data already appended
  std::string postData;
  bool post = false;
  std::string contentType;  // of post data, with custom header lines after CR LF
  std::string window;       // send(): the window that shows the answer
  ScriptObject* target = nullptr;  // receives onData; null: nobody
};

class DataLoadService {
 public:
  virtual ~DataLoadService() = default;
  // False when the request was not handed over.
  virtual bool requestData(ScriptRuntime& rt, MovieClip* caller, const DataRequest& request) = 0;
};

class NoDataLoads final : public DataLoadService {
 public:
  bool requestData(ScriptRuntime&, MovieClip*, const DataRequest&) override { return false; }
};

}  // namespace lumora

-- wrk script for POST /auth/refresh. Every refresh rotates the token, so each thread keeps a
-- queue of live refresh tokens (from distinct sign-ins, more than it has connections), takes one
-- for each request and puts back the one the answer brings. A token is never sent twice, so the
-- load never trips the server's reuse detection.
local counter = 0

function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
end

function init(args)
  local threads = tonumber(os.getenv("DOVRIK_WRK_THREADS"))
  local all = {}
  for line in io.lines(os.getenv("DOVRIK_REFRESH_TOKENS")) do
    table.insert(all, line)
  end
  queue = {}
  for i = id + 1, #all, threads do
    table.insert(queue, all[i])
  end
end

function request()
  local token = table.remove(queue) or "exhausted"
  return wrk.format("POST", "/auth/refresh", { ["Content-Type"] = "application/json" },
    '{"refresh":"' .. token .. '"}')
end

function response(status, headers, body)
  local token = body:match('"refresh":"([^"]+)"')
  if token then
    table.insert(queue, token)
  end
end

-- DOVRIK_WRK_DELAY_MS paces each connection (a pause before every request) so that latency can be
-- read at a given load instead of at saturation.
local pause = tonumber(os.getenv("DOVRIK_WRK_DELAY_MS") or "")
if pause then
  function delay()
    return pause
  end
end

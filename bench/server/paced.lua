-- wrk script that paces each connection: a pause of DOVRIK_WRK_DELAY_MS before every request,
-- so that latency is read at a given load instead of at saturation.
local pause = tonumber(os.getenv("DOVRIK_WRK_DELAY_MS") or "64")
function delay()
  return pause
end

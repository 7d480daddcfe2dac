-- wrk script: one protocol call after another as the client makes them, a key request and then the
-- call under that key, each pair from a client address of its own (X-Forwarded-For, which a server that
-- trusts the loopback reads), so that no address's key rate limits the run. One connection a thread
-- (wrk -tN -cN): a thread's key belongs to its one connection.
--   SIGHT_FIXED_KEY, SIGHT_TOKEN: the deployment's; SIGHT_FUNCTION: the call; SIGHT_PARAM: its
--   parameter after the token (empty: none)
local bit = require("bit")

local fixedKey = os.getenv("SIGHT_FIXED_KEY")
local token = os.getenv("SIGHT_TOKEN")
local funname = os.getenv("SIGHT_FUNCTION")
local param = os.getenv("SIGHT_PARAM") or ""

local function rc4(data, key)
    local s = {}
    for i = 0, 255 do
        s[i] = i
    end
    local j = 0
    for i = 0, 255 do
        j = (j + s[i] + key:byte(i % #key + 1)) % 256
        s[i], s[j] = s[j], s[i]
    end
    local out = {}
    local a, b = 0, 0
    for n = 1, #data do
        a = (a + 1) % 256
        b = (b + s[a]) % 256
        s[a], s[b] = s[b], s[a]
        out[n] = string.char(bit.bxor(data:byte(n), s[(s[a] + s[b]) % 256]))
    end
    return table.concat(out)
end

local function hex(bytes)
    return (bytes:gsub(".", function(c) return string.format("%02X", c:byte()) end))
end

local function unhex(text)
    return (text:gsub("%x%x", function(pair) return string.char(tonumber(pair, 16)) end))
end

-- The protocol's escaping of the envelope: controls, space, non-ASCII and "#%/<>?[\]^`{|} as %XX.
local function escape(text)
    return (text:gsub('[%z\1-\32\127-\255"#%%/<>%?%[\\%]%^`{|}]',
        function(c) return string.format("%%%02X", c:byte()) end))
end

local threads = {}
local made = 0

function setup(thread)
    made = made + 1
    thread:set("id", made)
    table.insert(threads, thread)
end

function init(args)
    calls, failed = 0, 0
    local params = '["' .. token .. '"' .. (param ~= "" and (',"' .. param .. '"') or "") .. "]"
    local envelope = '{"rand":"1234","funname":"' .. funname .. '","appid":"1011","param":' .. params .. "}"
    inner = hex(rc4(escape(envelope), fixedKey))
    peer, key, calling = 0, nil, false
end

local function post(body)
    local address = string.format("10.%d.%d.%d", id % 256, math.floor(peer / 256) % 256, peer % 256)
    return wrk.format("POST", "/draw.php", {["Content-Type"] = "application/x-www-form-urlencoded",
        ["X-Forwarded-For"] = address}, body)
end

function request()
    if key == nil then
        peer = peer + 1
        calling = false
        return post("DATA=GETRAND?1765000000")
    end
    local body = "DATA=" .. hex(rc4(inner, key))
    key, calling = nil, true
    return post(body)
end

function response(status, headers, body)
    if calling then
        if status == 200 and body:find('"errcode":0', 1, true) then
            calls = calls + 1
        else
            failed = failed + 1
        end
        return
    end
    local data = body:match('"data":"(%x+)"')
    if data then
        key = rc4(unhex(data), fixedKey):match("^[^%z]*")
    else
        failed = failed + 1
    end
end

function done(summary, latency, requests)
    local total, bad = 0, 0
    for _, thread in ipairs(threads) do
        total = total + thread:get("calls")
        bad = bad + thread:get("failed")
    end
    io.write(string.format("calls %d failed %d seconds %.3f\n", total, bad, summary.duration / 1e6))
end

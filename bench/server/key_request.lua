-- wrk script: key requests, as the client sends them before every call.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = "DATA=GETRAND?" .. os.time()
